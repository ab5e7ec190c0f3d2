#pragma once
// Builds netlink datagrams byte by byte, laid out as the kernel lays them
// out, for feeding to the parser.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <string>
#include <string_view>
#include <vector>

constexpr std::uint32_t testSeq = 7;
constexpr std::uint32_t testPort = 4242;

class NetlinkBytes {
public:
    // Starts a message; what follows belongs to it until the next one.
    NetlinkBytes &message(std::uint16_t type, std::uint16_t flags = NLM_F_MULTI, std::uint32_t seq = testSeq,
                          std::uint32_t port = testPort)
    {
        finish();
        m_start = m_data.size();
        nlmsghdr header{};
        header.nlmsg_type = type;
        header.nlmsg_flags = flags;
        header.nlmsg_seq = seq;
        header.nlmsg_pid = port;
        return raw(&header, sizeof header);
    }

    NetlinkBytes &done(int result = 0, std::uint16_t flags = NLM_F_MULTI)
    {
        message(NLMSG_DONE, flags);
        return raw(&result, sizeof result);
    }

    // A fixed header (if_stats_msg, ifinfomsg, nlmsgerr, ...) or any value.
    template <class T> NetlinkBytes &value(const T &v) { return raw(&v, sizeof v); }

    NetlinkBytes &attr(std::uint16_t type, const void *data, std::size_t size)
    {
        rtattr header{};
        header.rta_len = static_cast<unsigned short>(RTA_LENGTH(size));
        header.rta_type = type;
        raw(&header, sizeof header);
        return raw(data, size);
    }
    template <class T> NetlinkBytes &attr(std::uint16_t type, const T &v) { return attr(type, &v, sizeof v); }
    NetlinkBytes &attr(std::uint16_t type, std::string_view text)
    {
        std::vector<char> withNul(text.begin(), text.end());
        withNul.push_back('\0');
        return attr(type, withNul.data(), withNul.size());
    }

    // The datagram, with every message's length filled in.
    std::vector<std::byte> bytes()
    {
        finish();
        return m_data;
    }

private:
    // Appends and pads to 4 bytes, as every netlink item is.
    NetlinkBytes &raw(const void *data, std::size_t size)
    {
        const auto *p = static_cast<const std::byte *>(data);
        m_data.insert(m_data.end(), p, p + size);
        m_data.resize(NLMSG_ALIGN(m_data.size()));
        return *this;
    }

    void finish()
    {
        if (m_start == npos)
            return;
        const auto len = static_cast<std::uint32_t>(m_data.size() - m_start);
        std::memcpy(m_data.data() + m_start + offsetof(nlmsghdr, nlmsg_len), &len, sizeof len);
        m_start = npos;
    }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::vector<std::byte> m_data;
    std::size_t m_start = npos;
};

// Names a parameterised case after its "what", in letters and digits.
struct TestName {
    template <class Info> std::string operator()(const Info &info) const
    {
        std::string name;
        bool upper = true;
        for (const char *p = info.param.what; *p; ++p) {
            const auto c = static_cast<unsigned char>(*p);
            if (std::isalnum(c))
                name += static_cast<char>(upper ? std::toupper(c) : c);
            upper = !std::isalnum(c);
        }
        return name;
    }
};
