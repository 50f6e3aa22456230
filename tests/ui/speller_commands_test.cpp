// The speller and the Options, Information and About dialogs, through the real window.
