#include "labeltable.h"

QLabel *MakeLabel(QWidget *parent, const LabelSpec &spec)
{
    QLabel *label = spec.fitsText ? new FitLabel(parent) : new QLabel(parent);
    label->setObjectName(QString::fromLatin1(spec.name));
    label->setFont(MakeFont(spec.font));
    label->setAlignment(spec.align);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    QPalette palette = label->palette();
    if (spec.color.isValid()) palette.setColor(QPalette::WindowText, spec.color);
    if (spec.background.isValid()) {
        palette.setColor(QPalette::Window, spec.background);
        label->setAutoFillBackground(true);
    } else {
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setAutoFillBackground(false);
    }
    label->setPalette(palette);
    if (spec.border) {
        label->setFrameShape(QFrame::Box);
        label->setLineWidth(1);
    }
    label->setGeometry(spec.left, spec.top, spec.width, spec.height);
    label->setText(QString::fromUtf8(spec.text));
    if (spec.fitsText) label->adjustSize();
    label->setVisible(spec.visible);
    return label;
}

void MakeLabels(QWidget *parent, std::span<const LabelSpec> specs)
{
    for (const LabelSpec &spec : specs)
        MakeLabel(parent, spec);
}

void FitLabel::setFittedText(const QString &text)
{
    setText(text);
    adjustSize();
}
