// The main of every test binary: any defect the runtime reports fails the running test.
#include <gtest/gtest.h>

#include "platform/Defect.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  platform::setDefectHandler([](const std::string& message) { ADD_FAILURE() << "defect: " << message; });
  return RUN_ALL_TESTS();
}
