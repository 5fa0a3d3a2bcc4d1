/*
 * Sets up Xvfb while globals are initialised, before any test runs.
 */
#include "support/Xvfb.h"

namespace {
const bool xvfb = cv3::test::UseXvfbForAllTests();
}  // namespace
