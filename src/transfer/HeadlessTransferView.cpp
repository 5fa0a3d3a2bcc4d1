/*
 * Passes a windowless transfer's errors and warnings to whichever sink Messages() returns at that
 * moment.
 */
#include "transfer/HeadlessTransferView.h"

#include "toolkit/Messages.h"

namespace cv3 {

void HeadlessTransferView::ErrorBox(std::string_view text) { Messages().ErrorBox(text); }

void HeadlessTransferView::Warning(std::string_view text) { Messages().Note(text); }

}  // namespace cv3
