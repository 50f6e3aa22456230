/*
 * Checks how preparing the open, save and export dialogs changes the fields of one FileDialogs
 * object. Each test starts with a fresh object and makes several calls on it, so what an earlier
 * call left behind is part of what is checked later. A false return means that the page has no
 * dialog, and the fields must then be as they were.
 */
#include "io/file_dialogs.h"

#include <gtest/gtest.h>

namespace velorn {
namespace {

TEST(FileDialogs, OpenAndSaveSetTheFilterOfThePage) {
  FileDialogs dialogs;
  ASSERT_TRUE(PrepareOpenDialog(dialogs, ActivePage::probe));
  EXPECT_EQ("Sequence|*.seq", dialogs.OpenDialog1.filter);
  EXPECT_EQ("Open an oligonucleotide", dialogs.OpenDialog1.title);
  EXPECT_EQ("OLI", dialogs.OpenDialog1.defaultExtension);

  // Set by hand to show that the probe page leaves fileName alone, whatever name is passed in; the
  // oligo page further down does replace it.
  dialogs.SaveDialog1.fileName = "/data/chosen.seq";
  ASSERT_TRUE(PrepareSaveDialog(dialogs, ActivePage::probe, "ignored on this page"));
  EXPECT_EQ("Sequence|*.seq", dialogs.SaveDialog1.filter);
  EXPECT_EQ("/data/chosen.seq", dialogs.SaveDialog1.fileName);
  EXPECT_EQ("oli", dialogs.SaveDialog1.defaultExtension);  // kept although the filter is .seq

  ASSERT_TRUE(PrepareSaveDialog(dialogs, ActivePage::oligo, "primer 1"));
  EXPECT_EQ("Oligo|*.oli", dialogs.SaveDialog1.filter);
  EXPECT_EQ("primer 1", dialogs.SaveDialog1.fileName);
}

TEST(FileDialogs, TheRevCompPageShowsNoDialogAndChangesNothing) {
  FileDialogs dialogs;
  dialogs.OpenDialog1.fileName = "kept";
  EXPECT_FALSE(PrepareOpenDialog(dialogs, ActivePage::revComp));
  EXPECT_FALSE(PrepareSaveDialog(dialogs, ActivePage::revComp, "name"));
  EXPECT_EQ("Oligo|*.oli", dialogs.OpenDialog1.filter);
  EXPECT_EQ("kept", dialogs.OpenDialog1.fileName);
  EXPECT_EQ("", dialogs.SaveDialog1.fileName);
}

TEST(FileDialogs, AnExportRemovesTheSaveDefaultExtensionForGood) {
  FileDialogs dialogs;
  PrepareExportDialog(dialogs);
  EXPECT_EQ("All files (*.*)|*.*", dialogs.SaveDialog1.filter);
  EXPECT_EQ("", dialogs.SaveDialog1.defaultExtension);
  PrepareSaveDialog(dialogs, ActivePage::oligo, "p");
  EXPECT_EQ("Oligo|*.oli", dialogs.SaveDialog1.filter);
  // Preparing the oligo page restores the filter but not the extension, so the empty text from the
  // export remains.
  EXPECT_EQ("", dialogs.SaveDialog1.defaultExtension);
  EXPECT_EQ("OLI", dialogs.OpenDialog1.defaultExtension);
}

}  // namespace
}  // namespace velorn
