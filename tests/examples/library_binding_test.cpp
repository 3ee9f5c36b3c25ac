// How the example host binds the libraries.
#include <gtest/gtest.h>

#include <string>

#include "examples/library_binding.h"
#include "tests/support/host_fixture.h"

namespace {

using ExampleLibraryBinding = HostTest;

// The factory's failure is printed with the code and text it sent its owner.
TEST_F(ExampleLibraryBinding, AFailedFactoryPrintsWhatItToldItsOwner) {
  testhost::BoundLibrary library(testhost::quorvel_path());
  ASSERT_TRUE(library.ok()) << library.error();
  BoundExtension extension;
  testing::internal::CaptureStderr();
  host.fail_allocation_at(1);
  EXPECT_FALSE(bind(library, host, &extension));
  host.fail_allocation_at(0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "qvhost: the factory failed\nqvhost: message 0x803fc002, error: out of memory\n");
}

}  // namespace
