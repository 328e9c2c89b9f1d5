#pragma once
// The dialog that saves the current meeting as a template: the existing templates in a list, the
// name in an edit bound to the kept name; a click in the list takes that name.

class TCustomDialogForm;

// The save dialog, its edit showing the kept name. The caller shows and frees it.
TCustomDialogForm* MakeSaveTemplateDialog();

// The save command: the dialog, then the save of the name it ended with. True when written.
bool SaveTemplateCommand();
