// File > Open, Save, Export and Print. The file formats, the dialogs'
// remembered state, the report and the printed lines are the io layer's;
// here they meet the page fields. Every failure is a PlatformError that the
// common error report shows.
#include <QFile>

#include "io/documents.h"
#include "io/probe_load.h"
#include "io/report.h"
#include "ui/velorn.h"
#include "ui_velorn.h"

namespace velorn {

ActivePage TForm1::activePage() const {
  const QWidget* page = ui_->PageControl1->currentWidget();
  if (page == ui_->TabSheet1) return ActivePage::oligo;
  if (page == ui_->TabSheet2) return ActivePage::probe;
  return ActivePage::revComp;
}

PageResults TForm1::pageResults() {
  // EditField::text() is a view into the field's own buffer: copy at once.
  auto copy = [](EditField& field) { return std::string(field.text()); };
  switch (activePage()) {
    case ActivePage::oligo:
      return OligoResults{copy(name_), copy(seq_),     copy(seqIupac_), copy(len_),
                          copy(mw_),   copy(mec_),     copy(gc_),       copy(gcgchecksum_),
                          copy(sel_),  copy(amorces_), copy(melt_)};
    case ActivePage::probe:
      return ProbeResults{ToCoreText(ui_->name_long->text()),
                          copy(lenLong_),
                          copy(gcLong_),
                          copy(gcgchecksumLong_),
                          copy(fa_),
                          copy(ssc_),
                          copy(meltLong_)};
    case ActivePage::revComp:
      break;
  }
  return std::monostate{};
}

void TForm1::openOligoDocument(const std::string& fileName) {
  const std::optional<OligoDocument> document = ReadOligoDocument(fileName);
  if (!document) {
    dialogs_.showWarning(FromCoreText(kNotVelornDocument));
    return;
  }
  // The caption changes first, then the page recomputes for the sequence.
  name_.setText(document->name);
  seq_.setText(document->seq);
}

void TForm1::Openoligonucleotide1Click() {
  const ActivePage page = activePage();
  if (!PrepareOpenDialog(fileDialogs_, page)) return;
  FileDialogSettings& dialog = fileDialogs_.OpenDialog1;
  if (!dialogs_.chooseOpenFile(dialog)) return;
  const std::string fileName = dialog.fileName;
  if (page == ActivePage::oligo) {
    openOligoDocument(fileName);
    return;
  }
  // The whole document is read before any field changes.
  const std::optional<SequenceDocument> document = ReadSequenceDocument(fileName);
  if (!document) {
    dialogs_.showWarning(FromCoreText(kNotVelornDocument));
    return;
  }
  ui_->name_long->setText(FromCoreText(document->name));
  // Loading line by line would analyse the growing memo once per line; the
  // memo takes all lines at once and the page is brought to the state the
  // last of those analyses leaves.
  memo1_.clear();
  memo1_.appendLinesQuietly(document->lines);
  AnalyseLoadedProbe(probePage_, probeState_, document->lines);
}

void TForm1::Saveoligo1Click() {
  const ActivePage page = activePage();
  // The name preset in the dialog's file name box is a file name, in the
  // file system's encoding.
  if (!PrepareSaveDialog(fileDialogs_, page, QFile::encodeName(ui_->name->text()).toStdString())) {
    return;
  }
  FileDialogSettings& dialog = fileDialogs_.SaveDialog1;
  if (!dialogs_.chooseSaveFile(dialog)) return;
  const std::string fileName = dialog.fileName;
  if (page == ActivePage::oligo) {
    WriteOligoDocument(fileName, {std::string(name_.text()), std::string(seq_.text())});
    return;
  }
  MemoLines lines;
  lines.assign(memo1_.text());
  WriteSequenceDocument(fileName, {ToCoreText(ui_->name_long->text()), lines.toVector()});
}

void TForm1::Exportoligonucleotidedata1Click() {
  // Applies for the rest of the run, even if the dialog is cancelled.
  PrepareExportDialog(fileDialogs_);
  FileDialogSettings& dialog = fileDialogs_.SaveDialog1;
  if (!dialogs_.chooseSaveFile(dialog)) return;
  const std::string fileName = dialog.fileName;
  ExportResults(fileName, pageResults(), [this](std::string_view question) {
    return dialogs_.askQuestion(FromCoreText(question));
  });
}

void TForm1::Printresults1Click() {
  const PageResults results = pageResults();
  if (std::holds_alternative<std::monostate>(results)) return;
  const std::unique_ptr<PrintTarget> target = makePrintTarget_();
  PrintResults(results, *target);
}

}  // namespace velorn
