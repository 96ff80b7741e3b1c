/*
 * Makes the two ends of a plain-text transfer, each behind Transfer.
 */
#pragma once

#include <memory>
#include <string>

#include "call/transfer.h"

namespace lw::call::ascii {

std::unique_ptr<Transfer> MakeReceiver();
std::unique_ptr<Transfer> MakeSender(std::string content);

}  // namespace lw::call::ascii
