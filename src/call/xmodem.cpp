/*
 * Builds the bytes that block transfers put on the line: whole blocks, their checks and the cancel
 * sequence. Nothing here keeps state between calls; the table of CRC steps is worked out at
 * compile time.
 */
#include "call/xmodem.h"

#include <array>

namespace lw::call::xmodem {

namespace {

// CRC-16 with the polynomial 0x1021, the high bit first, starting at zero.
constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    // The byte enters at the top, and eight shifts push it out: entry 1 becomes 0x8000 after
    // seven, then 0x1021.
    std::uint16_t crc = static_cast<std::uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    table[i] = crc;
  }
  return table;
}

constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

std::uint16_t Crc16(std::string_view bytes) {
  std::uint16_t crc = 0;
  for (unsigned char c : bytes)
    crc = static_cast<std::uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ c) & 0xFF]);
  return crc;
}

unsigned char Checksum(std::string_view bytes) {
  unsigned sum = 0;
  for (unsigned char c : bytes) sum += c;
  // Keeps the sum modulo 256: 0xFF and 0x02 give 0x01.
  return static_cast<unsigned char>(sum);
}

std::string CancelBytes() {
  return std::string(8, kCan) + std::string(8, '\b');
}

std::string MakeBlock(std::uint8_t number, std::string_view data, Blocks size, BlockCheck check,
                      char pad) {
  const bool oneK = size == Blocks::k1024;
  std::size_t length = oneK ? 1024 : 128;
  std::string block;
  block.reserve(length + 5);
  block += oneK ? kStx : kSoh;
  block += static_cast<char>(number);
  block += static_cast<char>(~number);
  // Data beyond `length` is dropped, so the caller must cut the content into blocks itself.
  block += data.substr(0, length);
  block.resize(3 + length, pad);
  // The check covers the padding too, but not the three header bytes.
  std::string_view body = std::string_view(block).substr(3);
  if (check == BlockCheck::kCrc16) {
    std::uint16_t sum = Crc16(body);
    block += static_cast<char>(sum >> 8);
    block += static_cast<char>(sum & 0xFF);
  } else {
    block += static_cast<char>(Checksum(body));
  }
  return block;
}

}  // namespace lw::call::xmodem
