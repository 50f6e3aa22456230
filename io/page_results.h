#pragma once

#include <string>
#include <variant>

namespace velorn {

// The texts of the Oligo analysis page that export and printing read, by
// their control names, exactly as the fields show them.
struct OligoResults {
  std::string name;
  std::string seq;
  std::string seq_iupac;
  std::string len;
  std::string mw;
  std::string mec;
  std::string gc;
  std::string gcgchecksum;
  std::string sel;
  std::string amorces;
  std::string melt;
};

// The texts of the Probe analysis page that export and printing read.
struct ProbeResults {
  std::string name_long;
  std::string len_long;
  std::string gc_long;
  std::string gcgchecksum_long;
  std::string fa;
  std::string ssc;
  std::string melt_long;
};

// What the active page offers: nothing on the Rev. comp. page.
using PageResults = std::variant<std::monostate, OligoResults, ProbeResults>;

// The degree sign of " °C" as the single Windows-1252 byte 0xB0.
inline constexpr char kDegreeCelsius[] =
    " \xB0"
    "C";

}  // namespace velorn
