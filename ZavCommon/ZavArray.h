// CZavArray<T>: the growable array of the whole system (compiled into each user).
#pragma once
#include <new>

template <class T>
class CZavArray
{
public:
    explicit CZavArray(int growBy = 10) : m_pItems(nullptr), m_nCount(0), m_nCapacity(0), m_nGrowBy(growBy) {}

    CZavArray(int n, const T& value) : m_pItems(nullptr), m_nCount(0), m_nCapacity(0), m_nGrowBy(n)
    {
        if (n < 1)
            return;
        m_pItems = new (std::nothrow) T[n];
        if (!m_pItems)
            return;
        for (int i = 0; i < n; ++i)
            m_pItems[i] = value;
        m_nCount = m_nCapacity = n;
    }

    CZavArray(const CZavArray& other) : m_pItems(nullptr), m_nCount(0), m_nCapacity(0), m_nGrowBy(other.m_nGrowBy)
    {
        CopyFrom(other);
    }

    virtual ~CZavArray() { delete[] m_pItems; }

    CZavArray& operator=(const CZavArray& other)
    {
        if (this == &other)
            return *this;
        delete[] m_pItems;
        m_pItems = nullptr;
        m_nCount = m_nCapacity = 0;
        m_nGrowBy = other.m_nGrowBy;
        CopyFrom(other);
        return *this;
    }

    // Returns the new element's index, or -1 when the block could not grow.
    int Add(const T& value)
    {
        if (IsOwnItem(value))
            return Add(T(value));
        if (m_nCount == m_nCapacity && !Grow())
            return -1;
        m_pItems[m_nCount] = value;
        return m_nCount++;
    }

    int InsertAt(int index, const T& value)
    {
        if (index > m_nCount)
            index = m_nCount;
        if (index < 0)
            index = 0;
        if (IsOwnItem(value))
            return InsertAt(index, T(value));
        if (m_nCount == m_nCapacity && !Grow())
            return -1;
        for (int i = m_nCount; i > index; --i)
            m_pItems[i] = m_pItems[i - 1];
        m_pItems[index] = value;
        ++m_nCount;
        return index;
    }

    void RemoveAt(int index)
    {
        if (index < 0 || index >= m_nCount)
            return;
        for (int i = index; i + 1 < m_nCount; ++i)
            m_pItems[i] = m_pItems[i + 1];
        --m_nCount;
    }

    void FreeExtra()
    {
        if (m_nCapacity > m_nCount)
            Reallocate(m_nCount);
    }

    void SetCapacity(int n)
    {
        if (m_nCapacity < n)
            Reallocate(n);
    }

    // An index at or past the end yields the last element. An empty array has
    // none, so a default value is returned instead of reading outside the block.
    T& GetAt(int index)
    {
        if (m_nCount == 0)
        {
            static T s_empty;
            s_empty = T();
            return s_empty;
        }
        if (index >= m_nCount)
            index = m_nCount - 1;
        if (index < 0)
            index = 0;
        return m_pItems[index];
    }

    T& operator[](int index) { return m_pItems[index]; }
    const T& operator[](int index) const { return m_pItems[index]; }
    int GetCount() const { return m_nCount; }
    int GetCapacity() const { return m_nCapacity; }
    int GetGrowBy() const { return m_nGrowBy; }
    T* GetData() { return m_pItems; }
    const T* GetData() const { return m_pItems; }
    // Drops every element but keeps the block.
    void RemoveAll() { while (m_nCount > 0) m_pItems[--m_nCount] = T(); }

private:
    // An element of this array moves or goes when the block grows or items shift,
    // so it is copied before either happens.
    bool IsOwnItem(const T& value) const
    {
        return m_pItems && &value >= m_pItems && &value < m_pItems + m_nCapacity;
    }

    bool Grow()
    {
        int step = m_nGrowBy < 1 ? 1 : m_nGrowBy;
        return Reallocate(m_nCapacity + step);
    }

    bool Reallocate(int capacity)
    {
        T* items = nullptr;
        if (capacity > 0)
        {
            items = new (std::nothrow) T[capacity];
            if (!items)
                return false;
            for (int i = 0; i < m_nCount; ++i)
                items[i] = m_pItems[i];
        }
        delete[] m_pItems;
        m_pItems = items;
        m_nCapacity = capacity;
        return true;
    }

    void CopyFrom(const CZavArray& other)
    {
        if (other.m_nCapacity < 1)
            return;
        m_pItems = new (std::nothrow) T[other.m_nCapacity];
        if (!m_pItems)
            return;
        for (int i = 0; i < other.m_nCount; ++i)
            m_pItems[i] = other.m_pItems[i];
        m_nCount = other.m_nCount;
        m_nCapacity = other.m_nCapacity;
    }

    T* m_pItems;
    int m_nCount;
    int m_nCapacity;
    int m_nGrowBy;
};
