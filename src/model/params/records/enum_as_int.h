#pragma once

// Lends an enumeration to a ParameterList, which only knows ints, and stores the int back at the end of its life.
template <class Enum>
class EnumAsInt {
public:
    explicit EnumAsInt(Enum& member) : m_member(member), m_value(static_cast<int>(member)) {}
    EnumAsInt(const EnumAsInt&) = delete;
    EnumAsInt& operator=(const EnumAsInt&) = delete;
    ~EnumAsInt() { m_member = static_cast<Enum>(m_value); }

    int* Address() { return &m_value; }

private:
    Enum& m_member;
    int m_value;
};
