#pragma once
// The product's wizard base: the product's application and its 48-pixel pictures.

#include "uUrPruvodce.h"

class TfPvrPruvodce : public TfUrPruvodce {
public:
    using TfUrPruvodce::TfUrPruvodce;
    QString ClassName() const override { return QStringLiteral("TfPvrPruvodce"); }

protected:
    TApl GetApl() const override { return aplPelvar; }
    void SetImageList() override;
};
