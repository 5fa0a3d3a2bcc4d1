#include "ChannelListInput.h"

#include "Command.h"

#include "channel/TnfReader.h"
#include "toolkit/Messages.h"

namespace cv3::cli {

namespace {

// Passes warnings and notes on; the error box of a wrong header is left to the FileFailure, which
// names the file.
class HeaderBoxToFailure final : public MessageSink {
public:
    explicit HeaderBoxToFailure(MessageSink& next) : next_(next) {}
    void ErrorBox(std::string_view) override {}
    void WarningBox(std::string_view text) override { next_.WarningBox(text); }
    void Note(std::string_view text) override { next_.Note(text); }

private:
    MessageSink& next_;
};

// The reader's message without its " (line N)" tail: the line goes in front, after the file name.
std::string WithoutLine(const EConvertError& e) {
    const std::string text = e.what();
    const std::string tail = " (line " + std::to_string(e.line()) + ")";
    return text.ends_with(tail) ? text.substr(0, text.size() - tail.size()) : text;
}

}  // namespace

std::unique_ptr<ChannelModel> ReadChannelList(const std::string& file) {
    RequireReadable(file);
    auto model = MakeChannelModel();
    HeaderBoxToFailure sink(Messages());
    const ScopedMessageSink scoped(sink);
    TnfReadResult result;
    try {
        result = ReadTnfFile(file, *model);
    } catch (const EConvertError& e) {
        throw FileFailure(file, WithoutLine(e), e.line());
    }
    if (result.status == TnfReadStatus::CorruptHeader) throw FileFailure(file, std::string(kCorruptDataTable));
    if (!result.ok()) throw Failure(result.error);
    return model;
}

}  // namespace cv3::cli
