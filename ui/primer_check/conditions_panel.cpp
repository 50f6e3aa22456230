/*
 * Binds the form's spin boxes and lists to one ThermoSettings, in both directions, and keeps it in
 * the user's configuration. The controls themselves hold the state: settings() reads them anew
 * each time, and save() goes through it. Values set from code pass through showSettings(), which
 * silences the controls' signals, and setSettings() then emits a single changed() if something
 * differs; load() and the Defaults button take that path, while a user's edit emits directly. The
 * text functions at the end put the same settings into one line for the reader.
 */
#include "ui/primer_check/conditions_panel.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <QSettings>

#include <cmath>

#include "core/thermo/conditions.h"
#include "ui/primer_check/primer_columns.h"

namespace velorn::primer_check {
namespace {

using thermo::NnTable;
using thermo::SaltCorrection;

struct Range {
  double minimum, maximum, step;
};

// Wide enough for any buffer a user may try; the core says what is unusable.
constexpr Range kConcentrationMm{0, 10000, 0.1};
constexpr Range kOligoNm{0, 1e7, 10};
constexpr Range kPercent{0, 100, 1};
constexpr Range kMolar{0, 20, 0.1};
constexpr Range kCelsius{-50, 150, 1};
constexpr int kDecimals = 2;

void prepare(QDoubleSpinBox* box, const Range& range) {
  // "." whatever the locale, as every number of the program.
  QLocale c = QLocale::c();
  c.setNumberOptions(QLocale::OmitGroupSeparator);
  box->setLocale(c);
  box->setDecimals(kDecimals);
  box->setRange(range.minimum, range.maximum);
  box->setSingleStep(range.step);
  box->setKeyboardTracking(true);  // every keystroke recomputes, as the main window does
}

// Twelve significant digits without trailing zeros: 50 gives "50", and 10000000 stays in full,
// where the default six digits would give "1e+07".
QString number(double value) {
  return QString::number(value, 'g', 12);
}

// Passes the length along, since a string_view need not end in a zero byte.
QString asName(std::string_view name) {
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

const char* const kGroup = "conditions";

}  // namespace

// Finds the fields by searching the problem's text for fixed words, case-sensitively, so a change
// of wording in the core must be followed here. Every field with a match is marked: "no cations"
// marks both monovalent and divalent. An empty problem matches no word and so restores every
// field.
void ConditionsPanel::showProblem(const std::string& problem) {
  // The words of the core's messages that name each field.
  const struct {
    QDoubleSpinBox* box;
    std::initializer_list<const char*> words;
  } fields[] = {{controls_.monovalent, {"monovalent", "no cations"}},
                {controls_.divalent, {"Mg2+", "no cations"}},
                {controls_.dntp, {"dNTP"}},
                {controls_.oligo, {"strand"}},
                {controls_.dmso, {"DMSO"}},
                {controls_.formamide, {"formamide"}},
                {controls_.temperature, {"temperature"}}};
  for (const auto& field : fields) {
    QDoubleSpinBox* box = field.box;
    // Saves the form's own tooltip on the first call, before a problem can overwrite it; later
    // calls find the property set and leave it alone.
    if (!box->property("plainToolTip").isValid()) box->setProperty("plainToolTip", box->toolTip());
    bool marked = false;
    for (const char* word : field.words) marked |= problem.find(word) != std::string::npos;
    QPalette palette = box->palette();
    // An unmarked box takes its base colour from the application's palette and not from its own,
    // which may still hold the flag colour.
    palette.setColor(QPalette::Base,
                     marked ? kFlagColour : QApplication::palette(box).color(QPalette::Base));
    box->setPalette(palette);
    box->setToolTip(marked ? QString::fromStdString(problem)
                           : box->property("plainToolTip").toString());
    box->setAccessibleDescription(marked ? QString::fromStdString(problem) : QString());
  }
}

QString SaltCorrectionTitle(SaltCorrection correction) {
  switch (correction) {
    case SaltCorrection::santalucia:
      return QStringLiteral("SantaLucia 1998");
    case SaltCorrection::owczarzy:
      // With Mg2+ that weighs, the core takes Owczarzy 2008's equation.
      return QStringLiteral("Owczarzy 2004/2008");
    case SaltCorrection::schildkraut:
      return QStringLiteral("Schildkraut 1965");
  }
  // Reached only by a value outside the enumerators; with no default case, a compiler can warn
  // when a new one lacks a title.
  return {};
}

QString NnTableTitle(NnTable table) {
  switch (table) {
    case NnTable::santalucia1998:
      return QStringLiteral("SantaLucia 1998");
    case NnTable::santaluciaHicks2004:
      return QStringLiteral("SantaLucia 2004");
    case NnTable::breslauer1986:
      return QStringLiteral("Breslauer 1986");
  }
  return {};
}

// The order matters: ranges first, then the lists, then the default values, which need both, and
// the connections last, so that filling the controls emits nothing. The controls are only pointed
// to and must outlive the panel's use of them.
ConditionsPanel::ConditionsPanel(const Controls& controls, QObject* parent)
    : QObject(parent), controls_(controls) {
  prepare(controls_.monovalent, kConcentrationMm);
  prepare(controls_.divalent, kConcentrationMm);
  prepare(controls_.dntp, kConcentrationMm);
  prepare(controls_.oligo, kOligoNm);
  prepare(controls_.dmso, kPercent);
  prepare(controls_.formamide, kMolar);
  prepare(controls_.temperature, kCelsius);
  controls_.saltCorrection->clear();
  for (SaltCorrection correction :
       {SaltCorrection::santalucia, SaltCorrection::owczarzy, SaltCorrection::schildkraut}) {
    // The visible title is for the reader; the item's data holds the core's name, which settings()
    // parses and showSettings() searches for. Titles can therefore change without touching stored
    // settings.
    controls_.saltCorrection->addItem(
        SaltCorrectionTitle(correction),
        QString::fromLatin1(thermo::SaltCorrectionName(correction).data(),
                            static_cast<qsizetype>(thermo::SaltCorrectionName(correction).size())));
  }
  controls_.table->clear();
  // The 1986 table stays the Oligo page's own model, shown in its own column.
  // By year only, to keep the panel within a 1024-pixel screen; the tooltip
  // and the conditions line name the authors.
  const struct {
    NnTable table;
    const char* year;
  } tables[] = {{NnTable::santalucia1998, "1998"}, {NnTable::santaluciaHicks2004, "2004"}};
  for (const auto& item : tables) {
    controls_.table->addItem(QLatin1String(item.year), asName(thermo::NnTableName(item.table)));
    controls_.table->setItemData(controls_.table->count() - 1, NnTableTitle(item.table),
                                 Qt::ToolTipRole);
  }
  showSettings(DefaultSettings());

  // One slot serves spin boxes and lists alike, since Qt lets it ignore the signal's argument. It
  // stays silent while showSettings() is at work, when the controls hold a mix of old and new
  // values.
  const auto emitChanged = [this] {
    if (!showing_) emit changed();
  };
  for (QDoubleSpinBox* box :
       {controls_.monovalent, controls_.divalent, controls_.dntp, controls_.oligo, controls_.dmso,
        controls_.formamide, controls_.temperature}) {
    connect(box, &QDoubleSpinBox::valueChanged, this, emitChanged);
  }
  connect(controls_.saltCorrection, &QComboBox::currentIndexChanged, this, emitChanged);
  connect(controls_.table, &QComboBox::currentIndexChanged, this, emitChanged);
  connect(controls_.defaults, &QPushButton::clicked, this,
          [this] { setSettings(DefaultSettings()); });
}

ThermoSettings ConditionsPanel::settings() const {
  ThermoSettings settings;
  thermo::Conditions& c = settings.conditions;
  c.monovalent = controls_.monovalent->value();
  c.divalent = controls_.divalent->value();
  c.dntp = controls_.dntp->value();
  c.dna = controls_.oligo->value();
  c.dmso = controls_.dmso->value();
  c.formamide = controls_.formamide->value();
  c.temperature = controls_.temperature->value();
  // The parser gets a view into this byte array, so the array needs a name that keeps it alive
  // through the call; the same holds for the table below.
  const QByteArray name = controls_.saltCorrection->currentData().toString().toLatin1();
  thermo::ParseSaltCorrection(std::string_view(name.constData(), name.size()),
                              settings.saltCorrection);
  const QByteArray table = controls_.table->currentData().toString().toLatin1();
  thermo::ParseNnTable(std::string_view(table.constData(), table.size()), settings.table);
  return settings;
}

void ConditionsPanel::setSettings(const ThermoSettings& settings) {
  // Compares what the controls hold before and after, not the argument, because the boxes round
  // and clamp. With 60 shown, setting 60.001 leaves 60 and emits nothing.
  const ThermoSettings before = this->settings();
  showSettings(settings);
  if (!(this->settings() == before)) emit changed();
}

void ConditionsPanel::showSettings(const ThermoSettings& settings) {
  // Each setValue or setCurrentIndex below may fire its own signal; the flag keeps listeners from
  // computing with half-set conditions.
  showing_ = true;
  const thermo::Conditions& c = settings.conditions;
  controls_.monovalent->setValue(c.monovalent);
  controls_.divalent->setValue(c.divalent);
  controls_.dntp->setValue(c.dntp);
  controls_.oligo->setValue(c.dna);
  controls_.dmso->setValue(c.dmso);
  controls_.formamide->setValue(c.formamide);
  controls_.temperature->setValue(c.temperature);
  const std::string_view name = thermo::SaltCorrectionName(settings.saltCorrection);
  controls_.saltCorrection->setCurrentIndex(controls_.saltCorrection->findData(
      QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()))));
  // findData gives -1 for a table the list does not offer, which would leave the list with nothing
  // selected; load() therefore refuses the 1986 table.
  controls_.table->setCurrentIndex(
      controls_.table->findData(asName(thermo::NnTableName(settings.table))));
  showing_ = false;
}

// Starts from the defaults and replaces only what reads well, then shows the result through
// setSettings(), so changed() comes at most once. A finite number outside a field's range is
// clamped there: a stored temperature of 400 becomes 150.
void ConditionsPanel::load(QSettings& store) {
  ThermoSettings loaded = DefaultSettings();
  thermo::Conditions& c = loaded.conditions;
  store.beginGroup(QLatin1String(kGroup));
  const auto read = [&store](const char* key, double& value) {
    bool ok = false;
    const double stored = store.value(QLatin1String(key)).toDouble(&ok);
    // Text such as "nan" can convert successfully, so the value must be finite as well.
    if (ok && std::isfinite(stored)) value = stored;
  };
  read("monovalent_mM", c.monovalent);
  read("divalent_mM", c.divalent);
  read("dntp_mM", c.dntp);
  read("oligo_nM", c.dna);
  read("dmso_percent", c.dmso);
  read("formamide_M", c.formamide);
  read("temperature_C", c.temperature);
  const QByteArray name = store.value(QStringLiteral("salt_correction")).toString().toLatin1();
  thermo::ParseSaltCorrection(std::string_view(name.constData(), name.size()),
                              loaded.saltCorrection);
  // Only the tables the list offers; anything else keeps the default.
  const QByteArray table = store.value(QStringLiteral("nn_table")).toString().toLatin1();
  // Parsed into a copy, so that a table refused by the second test never reaches `loaded`.
  NnTable stored = loaded.table;
  if (thermo::ParseNnTable(std::string_view(table.constData(), table.size()), stored) &&
      stored != NnTable::breslauer1986) {
    loaded.table = stored;
  }
  // Must match beginGroup, or whatever is next read from the store would be looked up inside this
  // group.
  store.endGroup();
  setSettings(loaded);
}

// The keys must stay the same as those load() reads. The two choices are written as the core's
// names, so reordering the enumerators does not change the meaning of a stored file.
void ConditionsPanel::save(QSettings& store) const {
  const ThermoSettings current = settings();
  const thermo::Conditions& c = current.conditions;
  store.beginGroup(QLatin1String(kGroup));
  store.setValue(QStringLiteral("monovalent_mM"), c.monovalent);
  store.setValue(QStringLiteral("divalent_mM"), c.divalent);
  store.setValue(QStringLiteral("dntp_mM"), c.dntp);
  store.setValue(QStringLiteral("oligo_nM"), c.dna);
  store.setValue(QStringLiteral("dmso_percent"), c.dmso);
  store.setValue(QStringLiteral("formamide_M"), c.formamide);
  store.setValue(QStringLiteral("temperature_C"), c.temperature);
  const std::string_view name = thermo::SaltCorrectionName(current.saltCorrection);
  store.setValue(QStringLiteral("salt_correction"),
                 QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
  store.setValue(QStringLiteral("nn_table"), asName(thermo::NnTableName(current.table)));
  store.endGroup();
}

ThermoSettings DefaultSettings() {
  ThermoSettings settings;
  settings.conditions.temperature = kDefaultAnnealing;
  return settings;
}

// Both pieces are literal parts of what ConditionsLine writes; changing its wording means changing
// them here too, or the program's own line would be taken for a primer.
bool IsConditionsLine(const QString& text) {
  return text.startsWith(QLatin1String("Tm: ")) &&
         text.contains(QLatin1String("hairpins and dimers: "));
}

QString ConditionsLine(const ThermoSettings& settings) {
  const thermo::Conditions& c = settings.conditions;
  QString line =
      QStringLiteral(
          "Tm: %1, %2 salt; hairpins and dimers: "
          "SantaLucia & Hicks 2004; ")
          .arg(NnTableTitle(settings.table), SaltCorrectionTitle(settings.saltCorrection));
  line += QStringLiteral("%1 mM Na\u207A, %2 mM Mg\u00B2\u207A, %3 mM dNTP, %4 nM oligo")
              .arg(number(c.monovalent), number(c.divalent), number(c.dntp), number(c.dna));
  // Additives at zero are left out. In ", %1 % DMSO" the second percent sign has no digit after it
  // and stays as text: 5 gives ", 5 % DMSO".
  if (c.dmso != 0) line += QStringLiteral(", %1 % DMSO").arg(number(c.dmso));
  if (c.formamide != 0) line += QStringLiteral(", %1 mol/l formamide").arg(number(c.formamide));
  if (c.dmso != 0 || c.formamide != 0) {
    line += QStringLiteral(" (shifting the hairpin and dimer Tm as the duplex Tm)");
  }
  line += QStringLiteral("; \u0394G in kcal/mol at %1 \u00B0C. ").arg(number(c.temperature));
  line += QStringLiteral("Oligo-page Tm: Breslauer 1986, %1 mM Na\u207A, %2 nM oligo only.")
              .arg(number(c.monovalent), number(c.dna));
  return line;
}

}  // namespace velorn::primer_check
