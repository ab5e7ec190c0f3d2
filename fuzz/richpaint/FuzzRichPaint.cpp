// Reads arbitrary bytes as a rich-text document and draws it into a small
// image, as a cell is drawn.

#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfRenderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <memory>
#include <string_view>

namespace {

QGuiApplication *application()
{
    static int argc = 1;
    static char name[] = "fuzz_richpaint";
    static char *argv[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
    return app.get();
}

// One small image and one painter for every input: making a paint engine
// costs more than drawing a short line. Each draw starts from the same state.
void drawDocument(const RtfDocument &document)
{
    static RtfRenderer renderer;
    static QImage image(64, 24, QImage::Format_RGB32);
    static QPainter painter(&image);
    image.fill(Qt::black);
    painter.save();
    renderer.draw(painter, renderer.layout(document, image.logicalDpiY()), QRect(15, 0, 900, 300),
                  QRect(0, 0, 63, 23));
    painter.restore();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    application();
    drawDocument(parseRtf(std::string_view(reinterpret_cast<const char *>(data), size)));
    return 0;
}
