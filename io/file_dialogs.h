#pragma once

#include <string>
#include <string_view>

namespace velorn {

// The tab page that is active in PageControl1 when a file command is chosen.
enum class ActivePage {
  oligo,    // TabSheet1, "Oligo analysis"
  probe,    // TabSheet2, "Probe analysis"
  revComp,  // TabSheet3, "Rev. comp."
};

// What a file dialog keeps from one command to the next. Filters are written
// "Description|pattern"; an empty title is the platform's own.
struct FileDialogSettings {
  std::string title;
  std::string filter;
  std::string defaultExtension;
  std::string fileName;  // what the file name box shows: the file chosen last
};

// The main window's two dialogs, as they are at start-up.
struct FileDialogs {
  FileDialogSettings OpenDialog1{"Open an oligonucleotide", "Oligo|*.oli", "OLI", ""};
  FileDialogSettings SaveDialog1{"", "Oligo|*.oli", "oli", ""};
};

inline constexpr std::string_view kOligoFilter = "Oligo|*.oli";
inline constexpr std::string_view kSequenceFilter = "Sequence|*.seq";
inline constexpr std::string_view kAllFilesFilter = "All files (*.*)|*.*";

// Set the dialog for "Open oligonucleotide" and "Save oligonucleotide" on the
// active page; false on the Rev. comp. page, where the command shows no dialog
// and changes nothing. Save presets the file name to `name` on the Oligo page
// only; neither touches a default extension. After the dialog's OK the window
// stores the chosen file in fileName.
bool PrepareOpenDialog(FileDialogs& dialogs, ActivePage page);
bool PrepareSaveDialog(FileDialogs& dialogs, ActivePage page, std::string_view name);

// "Export oligonucleotide data": the save dialog loses its default extension
// and lists all files, for the rest of the run, even if the dialog is then
// cancelled.
void PrepareExportDialog(FileDialogs& dialogs);

}  // namespace velorn
