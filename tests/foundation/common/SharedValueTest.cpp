#include "foundation/common/SharedValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace {

TEST(SharedValue, CopiesShareUntilOneWrites)
{
    common::TSharedValue<std::string> empty;
    EXPECT_EQ(empty.Get(), "");

    common::TSharedValue<std::string> first(std::make_shared<std::string>("given"));
    common::TSharedValue<std::string> second = first;
    EXPECT_EQ(&second.Get(), &first.Get());

    // Whichever copy writes, the other keeps the value they shared.
    second.Edit() += " and changed";
    EXPECT_EQ(first.Get(), "given");
    EXPECT_EQ(second.Get(), "given and changed");
    first.Edit() = "own";
    EXPECT_EQ(second.Get(), "given and changed");

    // A holder that owns its value alone writes it in place.
    const std::string* own = &first.Get();
    first.Edit() += "!";
    EXPECT_EQ(&first.Get(), own);

    // The default is shared by every holder without a value and never
    // written.
    common::TSharedValue<std::string> other;
    other.Edit() = "written";
    EXPECT_EQ(empty.Get(), "");

    // Moving copies.
    common::TSharedValue<std::string> moved = std::move(other);
    EXPECT_EQ(other.Get(), "written");
    other.Edit() = "again";
    EXPECT_EQ(moved.Get(), "written");
}

} // namespace
