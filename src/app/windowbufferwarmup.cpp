#include "windowbufferwarmup.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>

WindowBufferWarmup::WindowBufferWarmup(QWidget &window)
{
    QBackingStore *store = window.backingStore();
    if (store == nullptr) return;
    // The first paint asks for the same size, so it keeps this buffer.
    store->resize(window.size());
    QPaintDevice *device = store->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image) return;
    const auto *image = static_cast<const QImage *>(device);
    // Not bits(): that would detach the store's image from the buffer it sends.
    uchar *bits = const_cast<uchar *>(image->constBits());
    const qsizetype size = image->sizeInBytes();
    // A write per page; what is written does not matter, the first paint covers it all.
    m_thread = std::jthread([bits, size] {
        constexpr qsizetype kPage = 4096;
        for (qsizetype at = 0; at < size; at += kPage)
            bits[at] = 0;
    });
}
