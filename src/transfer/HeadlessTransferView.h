// The view of a transfer that no window shows: the labels and the bar go nowhere, the error box is
// the message layer's, and warnings are notes (never a box).
//
// Thread-safety: GUI thread only, as every view.
#pragma once

#include "transfer/TransferSeams.h"

namespace cv3 {

class HeadlessTransferView final : public TransferView {
public:
    void SetLabel1(std::string_view) override {}
    void SetLabel2(std::string_view) override {}
    void SetLabel3(std::string_view) override {}
    void SetProgress(int) override {}
    void ErrorBox(std::string_view text) override;
    void Warning(std::string_view text) override;
    void Close() override {}
};

}  // namespace cv3
