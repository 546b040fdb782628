#pragma once
// The pages an edit form gets from the record class's features: the
// user-defined fields, the attached documents, and the change-log viewer.

class TfFormUrEdit;
class TfPripojeneDokFormUr;
class TfVolnePoziceForm;

// Builds the user-field page of a class with user fields; null otherwise.
TfVolnePoziceForm *AttachVolnePozice(TfFormUrEdit &form);
// Builds the attachments page and its detail of a class with attachments
// (when the data module names an attachment class); null otherwise.
TfPripojeneDokFormUr *AttachPripojeneDok(TfFormUrEdit &form);
// The definitions dialog for the form's table; when they changed, the
// user-field editors are rebuilt keeping the dataset's rows.
void OpenVolnePoziceEdit(TfFormUrEdit &form, TfVolnePoziceForm &panel);
// The change-log viewer of the form's record and details.
void ShowFormUrEditLog(TfFormUrEdit &form);
