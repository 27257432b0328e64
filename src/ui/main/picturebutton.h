// The connection bar's button: the common picture button, whose picture tells the link state.
#pragma once

#include "ui/common/pressbutton.h"

class PictureButton : public PressButton
{
    Q_OBJECT
public:
    using PressButton::PressButton;
};
