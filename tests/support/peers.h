#pragma once

// The peers the figures are checked against (primer3's oligotm and ntthal,
// EMBOSS, Biopython). A test whose peer is missing skips, naming the
// package; with VELORN_REQUIRE_PEERS=1 in the environment (.ci/run sets it)
// it fails instead, so a run on a machine without them cannot pass having
// checked nothing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace velorn::testing {

inline bool PeersRequired() {
  const char* value = std::getenv("VELORN_REQUIRE_PEERS");
  return value && std::strcmp(value, "1") == 0;
}

}  // namespace velorn::testing

// In a test body: skips (or, when peers are required, fails) with `why`
// unless `available`.
#define VELORN_REQUIRE_PEER(available, why)                                   \
  do {                                                                        \
    if (!(available)) {                                                       \
      if (::velorn::testing::PeersRequired()) {                               \
        FAIL() << why << " (and VELORN_REQUIRE_PEERS=1 requires every peer)"; \
      }                                                                       \
      GTEST_SKIP() << why;                                                    \
    }                                                                         \
  } while (false)
