// Reads arbitrary bytes as a rich-text document and draws it into a small
// image; and carries the same bytes into a document as escaped text, which
// must read back as exactly the text it stands for.

#include "platform/richedit/RtfEscape.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfRenderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

QGuiApplication *application()
{
    static int argc = 1;
    static char name[] = "fuzz_richedit";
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
    renderer.draw(painter, document, QRect(15, 0, 900, 300), QRect(0, 0, 63, 23));
    painter.restore();
}

// Escaped text reads back as itself: escaping what was read gives the same
// escaped text again.
void checkEscapeRoundTrip(std::string_view bytes)
{
    const std::string escaped = escapeRtfText(bytes);
    const RtfDocument document = parseRtf("{\\rtf1\\ansi\\ansicpg1253 " + escaped + "}");
    if (escaped.empty())
        return;
    if (document.runs.size() != 1 || escapeRtfText(document.runs[0].text.toStdString()) != escaped)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    application();
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    drawDocument(parseRtf(bytes));
    checkEscapeRoundTrip(bytes);
    return 0;
}
