/*
 * Picks the recorded messages of one kind and copies their texts, leaving the record unchanged.
 */
#include "support/RecordingMessageSink.h"

namespace cv3 {

std::vector<std::string> RecordingMessageSink::Texts(Message::Kind kind) const {
    std::vector<std::string> out;
    for (const auto& m : messages)
        if (m.kind == kind) out.push_back(m.text);
    return out;
}

}  // namespace cv3
