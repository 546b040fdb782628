#pragma once
// The list forms print through the printing layer's run-time list report,
// its user templates and its document prints.

struct TUrFormsServices;

void ProvideSeznTisk(TUrFormsServices &forms);
