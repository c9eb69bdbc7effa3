#pragma once
// Makes the window system of this test process headless (message boxes logged and answered
// without a user), before it starts.

namespace testing_support {

void RunHeadless();

}  // namespace testing_support
