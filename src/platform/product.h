#pragma once

// The texts that name the program's makers, the same wherever they appear.
namespace lw::product {

inline constexpr const char* kAuthorName = "The Logwright Team";
// The author credit as the title bar shows it: exactly 20 columns.
inline constexpr const char* kTitleBarCredit = "The Logwright Team  ";
inline constexpr const char* kAuthorCredit = "The Logwright Team";
inline constexpr const char* kSupportPhone = "(555) 010-3000";
inline constexpr const char* kStreetAddress = "1 Harbour Lane";
inline constexpr const char* kCityLine = "Kelvane Bay, OR 97000";

}  // namespace lw::product
