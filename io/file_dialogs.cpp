/*
 * Adjusts the stored settings of the two file dialogs before a command shows one; whatever is not
 * assigned here carries over from the previous command.
 */
#include "io/file_dialogs.h"

namespace velorn {
namespace {

std::string_view pageFilter(ActivePage page) {
  return page == ActivePage::oligo ? kOligoFilter : kSequenceFilter;
}

}  // namespace

bool PrepareOpenDialog(FileDialogs& dialogs, ActivePage page) {
  if (page == ActivePage::revComp) return false;
  dialogs.OpenDialog1.filter = pageFilter(page);
  return true;
}

bool PrepareSaveDialog(FileDialogs& dialogs, ActivePage page, std::string_view name) {
  if (page == ActivePage::revComp) return false;
  dialogs.SaveDialog1.filter = pageFilter(page);
  // On the Probe page the box keeps the name it last held, even one from an Oligo save.
  if (page == ActivePage::oligo) dialogs.SaveDialog1.fileName = name;
  return true;
}

void PrepareExportDialog(FileDialogs& dialogs) {
  dialogs.SaveDialog1.defaultExtension.clear();
  dialogs.SaveDialog1.filter = kAllFilesFilter;
}

}  // namespace velorn
