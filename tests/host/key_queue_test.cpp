#include "host/key_queue.h"

#include <gtest/gtest.h>

#include <deque>

namespace lw {
namespace {

TEST(KeyQueue, KeepsTheOldestKeysUpToItsCapacityAndDropsTheRest) {
  KeyQueue queue;
  queue.Push('a', KeyQueue::kCapacity - 2);
  queue.Push(std::deque<Key>{'b', 'c', 'd', 'e'});
  queue.Push('f', 3);
  ASSERT_EQ(queue.size(), KeyQueue::kCapacity);
  // Two places were left after the a's, so only b and c got in; d, e and the f's were lost.
  for (size_t i = 0; i < KeyQueue::kCapacity - 2; ++i) ASSERT_EQ(queue.Take(), 'a');
  EXPECT_EQ(queue.Take(), 'b');
  EXPECT_EQ(queue.Take(), 'c');
  EXPECT_TRUE(queue.empty());
  // Room again once keys are read.
  queue.Push('g');
  EXPECT_EQ(queue.Take(), 'g');
}

// The PC beeped when its buffer was full; here a run of looks at the input
// that each lose keys is one overflow, told once.
TEST(KeyQueue, TellsEachOverflowOnce) {
  KeyQueue queue;
  queue.Push('a', KeyQueue::kCapacity - 1);
  queue.Push(std::deque<Key>{});
  EXPECT_FALSE(queue.TakeOverflow());
  queue.Push(std::deque<Key>{'b'});  // the last room
  EXPECT_FALSE(queue.TakeOverflow());
  queue.Push(std::deque<Key>{'c', 'd'});
  queue.Push(std::deque<Key>{'e'});
  EXPECT_TRUE(queue.TakeOverflow());
  queue.Take();
  queue.Push(std::deque<Key>{'f', 'g'});  // one fits, one is lost: the same flood
  EXPECT_FALSE(queue.TakeOverflow());
  queue.Push(std::deque<Key>{});  // a look that found nothing ends nothing
  queue.Take();
  queue.Push(std::deque<Key>{'h'});  // fits whole: the overflow is over
  EXPECT_FALSE(queue.TakeOverflow());
  queue.Push(std::deque<Key>{'i'});
  EXPECT_TRUE(queue.TakeOverflow());
  EXPECT_FALSE(queue.TakeOverflow());
  EXPECT_EQ(queue.size(), KeyQueue::kCapacity);
}

}  // namespace
}  // namespace lw
