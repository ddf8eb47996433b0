// The handle owners' rule: every handle freed once, when its owner lets go
// of it, a move-assignment included.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "toolkit/HandleOwners.h"

namespace quantilo::toolkit {
namespace {

// Two distinct addresses serve as handles; they are only compared, never dereferenced.
int gHandles[2];
std::vector<int*> gFreed;
// The owner's free function logs each handle in order, so a test sees when each was freed and how
// often.
void RecordFree(int* handle) { gFreed.push_back(handle); }
using TOwner = THandleOwner<int*, RecordFree>;

TEST(HandleOwner, MoveAssignmentFreesTheHandleHeldBeforeThereAndThen) {
    // The log is shared by every test, so it is emptied first.
    gFreed.clear();
    {
        TOwner target(&gHandles[0]);
        {
            TOwner source(&gHandles[1]);
            target = std::move(source);
            EXPECT_EQ(gFreed, std::vector<int*>{&gHandles[0]}) << "freed at the assignment";
            EXPECT_EQ(target.Get(), &gHandles[1]);
            // After the move the source holds nothing, so its destruction at the end of the scope
            // adds nothing to the log.
            EXPECT_EQ(source.Get(), nullptr);
        }
        EXPECT_EQ(gFreed, std::vector<int*>{&gHandles[0]}) << "the emptied source frees nothing";
    }
    EXPECT_EQ(gFreed, (std::vector<int*>{&gHandles[0], &gHandles[1]})) << "each handle once";
}

TEST(HandleOwner, AnEmptyOwnerTakesAHandleWithoutFreeing) {
    gFreed.clear();
    TOwner owner;
    // The owner starts empty, so taking the temporary's handle frees nothing; assigning an empty
    // owner then frees the held one.
    owner = TOwner(&gHandles[0]);
    EXPECT_TRUE(gFreed.empty());
    owner = TOwner();
    EXPECT_EQ(gFreed, std::vector<int*>{&gHandles[0]});
    EXPECT_EQ(owner.Get(), nullptr);
}

}  // namespace
}  // namespace quantilo::toolkit
