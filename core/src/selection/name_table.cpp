#include <mervick/selection/name_table.h>

namespace mervick {

NameTable::NameTable(const NameTable& other) : m_names(other.m_names) {
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        m_index.emplace(m_names[i], static_cast<std::uint32_t>(i));
    }
}

std::uint32_t NameTable::Add(std::string_view name) {
    if (const auto known = m_index.find(name); known != m_index.end()) {
        return known->second;
    }
    const auto number = static_cast<std::uint32_t>(m_names.size());
    m_names.emplace_back(name);
    m_index.emplace(m_names.back(), number);
    return number;
}

}  // namespace mervick
