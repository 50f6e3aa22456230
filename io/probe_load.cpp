#include "io/probe_load.h"

namespace velorn {
namespace {

// The page as the analysis sees it with only the first `count` body lines in
// the memo; every field operation reaches the real page and its handlers.
class BodyPrefixPage : public ProbePage {
 public:
  BodyPrefixPage(ProbePage& page, const std::vector<std::string>& body, std::size_t count)
      : page_(page), body_(body), count_(count) {}

  std::size_t lineCount() override { return count_; }
  std::string_view getLine(std::size_t index) override { return body_.at(index); }
  std::string_view getText(ProbeField field) override { return page_.getText(field); }
  void setText(ProbeField field, std::string_view text) override { page_.setText(field, text); }

 private:
  ProbePage& page_;
  const std::vector<std::string>& body_;
  std::size_t count_;
};

}  // namespace

void AnalyseLoadedProbe(ProbePage& page, ProbeState& state, const std::vector<std::string>& body) {
  if (body.empty()) return;
  if (body.size() > 1) {
    // Leaves gc_long and len_long as the second-to-last addition does; the
    // state and the other fields it writes are all rewritten below.
    BodyPrefixPage before(page, body, body.size() - 1);
    AnalyseProbe(before, state);
  }
  BodyPrefixPage whole(page, body, body.size());
  AnalyseProbe(whole, state);
}

}  // namespace velorn
