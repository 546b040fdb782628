#pragma once
// The list forms print through the printing layer's run-time list report
// and its user templates.

struct TUrFormsServices;

void ProvideSeznTisk(TUrFormsServices &forms);
