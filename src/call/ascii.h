/*
 * Makes the two ends of a plain text transfer, each returned as a Transfer that the caller owns.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "call/transfer.h"

namespace lw::call::ascii {

std::unique_ptr<Transfer> MakeReceiver(const std::filesystem::path& downloads,
                                       std::string_view fileName);
std::unique_ptr<Transfer> MakeSender(std::string content);

}  // namespace lw::call::ascii
