#pragma once

#include <QList>

// The list container of the whole program: a sequence of pointers with an appending Put and a
// MoveItem that lands an item exactly at the target position. The list does not own its values;
// a subclass that does frees them in its destructor.
template <typename T>
class TVSKList
{
public:
    TVSKList() = default;
    virtual ~TVSKList() = default;
    TVSKList(const TVSKList &) = delete;
    TVSKList &operator=(const TVSKList &) = delete;

    // Appends; returns the new position (Count - 1).
    int Add(T *value)
    {
        m_items.append(value);
        return int(m_items.size()) - 1;
    }

    // The value at index, or nullptr when index is not below Count.
    T *Get(int index) const
    {
        return (index >= 0 && index < m_items.size()) ? m_items.at(index) : nullptr;
    }

    // Replaces the value at index; at or beyond Count the value is appended instead.
    void Put(int index, T *value)
    {
        if (index >= 0 && index < m_items.size())
            m_items[index] = value;
        else
            m_items.append(value);
    }

    // Removes the entry (not the value); nothing when index is not below Count.
    void Remove(int index)
    {
        if (index >= 0 && index < m_items.size())
            m_items.removeAt(index);
    }

    // Moves the item so that it ends at toIndex; the others keep their order.
    void MoveItem(int fromIndex, int toIndex)
    {
        if (fromIndex < 0 || toIndex < 0 || fromIndex >= m_items.size() || toIndex >= m_items.size())
            return;
        m_items.move(fromIndex, toIndex);
    }

    int Count() const { return int(m_items.size()); }
    int indexOf(const T *value) const { return int(m_items.indexOf(const_cast<T *>(value))); }
    void Clear() { m_items.clear(); }

    // Range-for over the values.
    auto begin() const { return m_items.cbegin(); }
    auto end() const { return m_items.cend(); }

protected:
    QList<T *> m_items;
};

// A list that owns its values and frees them with itself.
template <typename T>
class TVSKOwningList : public TVSKList<T>
{
public:
    ~TVSKOwningList() override { qDeleteAll(this->m_items); }
    // Removes and frees the value at index.
    void Delete(int index)
    {
        T *v = this->Get(index);
        this->Remove(index);
        delete v;
    }
    void DeleteAll()
    {
        qDeleteAll(this->m_items);
        this->m_items.clear();
    }
};
