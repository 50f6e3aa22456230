// Edit > Options, the Help menu and the two "Read seq." buttons.
#include <string>

#include "dialogs/u_info.h"
#include "dialogs/u_options.h"
#include "dialogs/unit2.h"
#include "io/settings.h"
#include "ui/velorn.h"

namespace velorn {
namespace {

// The speller settings are the texts of the Options fields, read afresh each
// time the speller asks, so that what was typed last is what counts.
class OptionsSettings : public SpellerSettings {
 public:
  explicit OptionsSettings(const Toptions& options) : options_(options) {}

  std::string settingText(SpellerSetting setting) override {
    switch (setting) {
      case SpellerSetting::delayBetweenBases:
        return options_.edit1Text();
      case SpellerSetting::groupSize:
        return options_.edit2Text();
      case SpellerSetting::delayBetweenGroups:
        return options_.edit3Text();
    }
    return {};
  }

 private:
  const Toptions& options_;
};

// A window built without the dialog (in tests) has nothing to show.
void showModal(QDialog* dialog) {
  if (dialog) dialog->exec();
}

// The dialog made before, or made now when the window makes them on first use.
template <class Dialog>
Dialog* findOrMake(TForm1& form, bool make) {
  if (auto* dialog = form.findChild<Dialog*>()) return dialog;
  return make ? new Dialog(&form) : nullptr;
}

}  // namespace

TAboutBox* TForm1::aboutBox() {
  return findOrMake<TAboutBox>(*this, dialogsOnFirstUse_);
}

Tinfo* TForm1::info() {
  return findOrMake<Tinfo>(*this, dialogsOnFirstUse_);
}

Toptions* TForm1::options() {
  Toptions* options = findChild<Toptions*>();
  if (options || !dialogsOnFirstUse_) return options;
  options = new Toptions(this);
  for (const auto& [field, text] : pendingSettings_) {
    switch (static_cast<OptionsField>(field)) {
      case OptionsField::Edit1:
        options->setEdit1Text(text);
        break;
      case OptionsField::Edit2:
        options->setEdit2Text(text);
        break;
      case OptionsField::Edit3:
        options->setEdit3Text(text);
        break;
    }
  }
  pendingSettings_.clear();
  return options;
}

void TForm1::Options1Click() {
  showModal(options());
}

void TForm1::informationsClick() {
  showModal(info());
}

void TForm1::About1Click() {
  showModal(aboutBox());
}

void TForm1::Button7Click() {
  spell(std::string(seqIupac_.text()));
}

void TForm1::Button8Click() {
  // The memo's text has LF alone; its line breaks are CR LF, two positions
  // that each sound and count.
  std::string text = ToCoreText(memo1_.text());
  std::string withCrLf;
  withCrLf.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    if (c == '\n') withCrLf += '\r';
    withCrLf += c;
  }
  spell(withCrLf);
}

void TForm1::spell(const std::string& text) {
  if (text.empty()) return;
  const auto* options = this->options();
  // The Options fields are the only store of the settings; without the
  // dialog there is nothing to read them from.
  if (!options) return;
  OptionsSettings settings(*options);
  // One output per spelling: while it exists it holds the user's input, and
  // it lets go of it when it goes, also when a setting fails.
  const std::unique_ptr<SoundOutput> output = makeSoundOutput_();
  SpellText(text, settings, *output);
}

}  // namespace velorn
