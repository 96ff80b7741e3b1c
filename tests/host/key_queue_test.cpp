/*
 * Checks that a full key queue refuses new keys instead of pushing out old ones.
 */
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

}  // namespace
}  // namespace lw
