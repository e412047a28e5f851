#pragma once
// A test program that ends on a fatal signal (an abort of the C library or of a failed check, a
// crash) says so on its standard error, with the test that was running and the call stack, before
// it ends as it would have: the run's log then names where it ended even when only its last lines
// are kept.
namespace testsupport {

// Installs the handlers and a GoogleTest listener that notes the running test. Call once, after
// ::testing::InitGoogleTest.
void reportFatalSignals();

} // namespace testsupport
