/*
 * Swaps descriptor 2 for a temporary file and back, keeping a duplicate of the real one in
 * between.
 */
#include "platform/runtime/StandardError.h"

#include <unistd.h>

void HeldStandardError::hold()
{
    std::fflush(stderr);
    m_written = std::tmpfile();
    m_real = m_written ? ::dup(STDERR_FILENO) : -1;
    if (m_real >= 0)
        ::dup2(::fileno(m_written), STDERR_FILENO);
}

void HeldStandardError::release(bool passOn)
{
    if (m_real < 0)
        return;
    // Flushed while descriptor 2 still names the temporary file, so that held text obeys passOn.
    std::fflush(stderr);
    ::dup2(m_real, STDERR_FILENO);
    ::close(m_real);
    m_real = -1;
    std::rewind(m_written);
    char buffer[4096];
    std::size_t n;
    while (passOn && (n = std::fread(buffer, 1, sizeof buffer, m_written)) > 0)
        std::fwrite(buffer, 1, n, stderr);
    std::fclose(m_written);
    m_written = nullptr;
}
