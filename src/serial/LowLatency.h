// Asks a serial driver to hand received bytes on at once.
//
// Many USB serial adapters otherwise hold received bytes for up to 16 ms to fill a packet; a protocol
// that answers every byte pays that for each one.
#pragma once

namespace cv3 {

// Sets the low-latency flag of the terminal `fd` where the driver has one; does nothing elsewhere.
void RequestLowLatency(int fd);

}  // namespace cv3
