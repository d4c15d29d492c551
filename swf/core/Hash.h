#pragma once
// The player's hash table: open addressing with in-table (coalesced) chaining over a
// power-of-two number of slots, grown by doubling when more than two thirds full.
//
// Iteration goes in slot order, which follows the hash values and the insertion history,
// not the insertion order. Scripts see object members and listeners in that order, so
// the insertion and growth rules below are part of the player's behaviour.
//
// Each slot holds `next` (-2 empty, -1 end of chain, otherwise the slot of the next entry
// of the same chain), the stored hash, the key and the value. An entry's natural slot is
// its hash AND the size mask; a chain always starts at the natural slot of its keys.

#include <new>
#include <type_traits>

#include "swf/core/FixedSizeHash.h"
#include "swf/core/Memory.h"

namespace swf {

template <class K, class V, class F = fixed_size_hash<K>>
class hash {
public:
    struct Entry {
        int next;
        uint32_t hashValue;
        K first;
        V second;

        bool isEmpty() const { return next == kEmpty; }
    };

    template <bool Const>
    class Iterator {
    public:
        using Owner = typename std::conditional<Const, const hash, hash>::type;
        using Item = typename std::conditional<Const, const Entry, Entry>::type;

        Iterator(Owner* owner, int index) : m_hash(owner), m_index(index) {}
        template <bool C = Const, typename = typename std::enable_if<C>::type>
        Iterator(const Iterator<false>& other) : m_hash(other.owner()), m_index(other.get_index()) {}

        Item& operator*() const { return m_hash->entry_at(m_index); }
        Item* operator->() const { return &m_hash->entry_at(m_index); }
        Iterator& operator++() {
            if (isEnd()) return *this;
            ++m_index;
            while (m_index <= m_hash->sizeMask() && m_hash->entry_at(m_index).isEmpty()) ++m_index;
            return *this;
        }
        bool operator==(const Iterator& other) const {
            if (isEnd() && other.isEnd()) return true;
            return m_hash == other.m_hash && m_index == other.m_index;
        }
        bool operator!=(const Iterator& other) const { return !(*this == other); }

        bool isEnd() const {
            return !m_hash || !m_hash->m_table || m_index < 0 || m_index > m_hash->sizeMask();
        }
        int get_index() const { return m_index; }
        Owner* owner() const { return m_hash; }

    private:
        Owner* m_hash;
        int m_index;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    hash() = default;
    hash(const hash& other) { *this = other; }
    ~hash() { clear(); }

    // Rebuilds from the source's entries, added in the source's slot order.
    hash& operator=(const hash& other) {
        if (this == &other) return *this;
        clear();
        if (other.size() == 0) return *this;
        set_raw_capacity(other.size() * 3 / 2);
        for (int i = 0; i <= other.sizeMask(); ++i) {
            const Entry& e = other.entry_at(i);
            if (!e.isEmpty()) add(e.first, e.second);
        }
        return *this;
    }

    int size() const { return m_table ? m_table->entryCount : 0; }
    bool isEmpty() const { return size() == 0; }
    // Slot count minus one, or -1 without a table.
    int sizeMask() const { return m_table ? m_table->sizeMask : -1; }
    Entry& entry_at(int index) { return entries()[index]; }
    const Entry& entry_at(int index) const { return entries()[index]; }

    // The slot of the entry with that key, or -1.
    int find_index(const K& key) const {
        if (!m_table) return -1;
        const uint32_t h = F()(key);
        int index = static_cast<int>(h & uint32_t(m_table->sizeMask));
        const Entry* e = &entry_at(index);
        if (e->isEmpty()) return -1;
        if (naturalSlot(*e) != index) return -1;  // this key's chain does not exist
        for (;;) {
            if (e->hashValue == h && e->first == key) return index;
            index = e->next;
            if (index == kEndOfChain) return -1;
            e = &entry_at(index);
        }
    }

    // Inserts without looking for an equal key: duplicates are the caller's choice.
    void add(const K& key, const V& value) {
        if (pointsIntoTable(&key) || pointsIntoTable(&value)) {
            const K keyCopy(key);
            const V valueCopy(value);
            add(keyCopy, valueCopy);
            return;
        }
        addHashed(key, value, F()(key));
    }

    // Adds a default value when the key is absent.
    V& operator[](const K& key) {
        int index = find_index(key);
        if (index < 0) {
            add(key, V());
            index = find_index(key);
        }
        return entry_at(index).second;
    }

    bool get(const K& key, V* out) const {
        const int index = find_index(key);
        if (index < 0) return false;
        if (out) *out = entry_at(index).second;
        return true;
    }

    // Resizes to the smallest power of two not below `count` (at least 4 slots) and adds
    // every entry again in slot order; 0 or less clears.
    void set_raw_capacity(int count) {
        if (count <= 0) {
            clear();
            return;
        }
        const int slots = slotCountFor(count);
        if (m_table && m_table->sizeMask + 1 == slots) return;

        hash fresh;
        fresh.m_table = newTable(slots);
        if (m_table) {
            for (int i = 0; i <= m_table->sizeMask; ++i) {
                Entry& e = entry_at(i);
                if (e.isEmpty()) continue;
                fresh.addHashed(e.first, e.second, e.hashValue);
                destroy(&e);
            }
            free_internal(m_table, 0);
        }
        m_table = fresh.m_table;
        fresh.m_table = nullptr;
    }

    void clear() {
        if (!m_table) return;
        for (int i = 0; i <= m_table->sizeMask; ++i) {
            Entry& e = entry_at(i);
            if (!e.isEmpty()) destroy(&e);
        }
        free_internal(m_table, 0);
        m_table = nullptr;
    }

    // Removes the entry an iterator points at; an iterator of another hash is ignored.
    void erase(const const_iterator& it) {
        if (it.owner() != this || it.isEnd()) return;
        const int slot = it.get_index();
        Entry* e = &entry_at(slot);
        if (e->isEmpty()) return;

        const int natural = naturalSlot(*e);
        int toEmpty = slot;
        if (slot == natural) {
            if (e->next != kEndOfChain) {
                // Pull the successor into the head slot.
                const int successor = e->next;
                Entry* s = &entry_at(successor);
                e->next = s->next;
                e->hashValue = s->hashValue;
                e->first = s->first;
                e->second = s->second;
                toEmpty = successor;
            }
        } else {
            int previous = natural;
            while (entry_at(previous).next != slot) previous = entry_at(previous).next;
            entry_at(previous).next = e->next;
        }
        destroy(&entry_at(toEmpty));
        --m_table->entryCount;
    }

    iterator begin() { return iterator(this, firstOccupied()); }
    iterator end() { return iterator(this, sizeMask() + 1); }
    const_iterator begin() const { return const_iterator(this, firstOccupied()); }
    const_iterator end() const { return const_iterator(this, sizeMask() + 1); }
    iterator find(const K& key) {
        const int index = find_index(key);
        return index < 0 ? end() : iterator(this, index);
    }
    const_iterator find(const K& key) const {
        const int index = find_index(key);
        return index < 0 ? end() : const_iterator(this, index);
    }

private:
    // The insertion proper, with the key's hash already known (a rebuild reuses the
    // stored hashes, which are what the functor gives for the unchanged keys).
    void addHashed(const K& key, const V& value, uint32_t h) {
        if (!m_table) {
            set_raw_capacity(8);
        } else if (m_table->entryCount * 3 > (m_table->sizeMask + 1) * 2) {
            set_raw_capacity((m_table->sizeMask + 1) * 2);
        }
        ++m_table->entryCount;

        const int mask = m_table->sizeMask;
        const int index = static_cast<int>(h & uint32_t(mask));
        Entry* natural = &entry_at(index);
        if (natural->isEmpty()) {
            construct(natural, kEndOfChain, h, key, value);
            return;
        }

        int blank = index;
        do {
            blank = (blank + 1) & mask;
        } while (!entry_at(blank).isEmpty() && blank != index);
        Entry* blankEntry = &entry_at(blank);

        const int occupantNatural = naturalSlot(*natural);
        if (occupantNatural == index) {
            // The occupant heads this chain: it moves to the blank slot and the new key
            // becomes the head.
            construct(blankEntry, natural->next, natural->hashValue, natural->first, natural->second);
            natural->first = key;
            natural->second = value;
            natural->next = blank;
            natural->hashValue = h;
            return;
        }
        // The occupant belongs to another chain: relink it to the blank slot and start
        // the new key's chain here.
        int previous = occupantNatural;
        while (entry_at(previous).next != index) previous = entry_at(previous).next;
        construct(blankEntry, natural->next, natural->hashValue, natural->first, natural->second);
        entry_at(previous).next = blank;
        natural->first = key;
        natural->second = value;
        natural->hashValue = h;
        natural->next = kEndOfChain;
    }

    static constexpr int kEmpty = -2;
    static constexpr int kEndOfChain = -1;

    struct Table {
        int entryCount;
        int sizeMask;
    };
    static constexpr size_t kEntriesOffset =
        (sizeof(Table) + alignof(Entry) - 1) / alignof(Entry) * alignof(Entry);

    static int slotCountFor(int count) {
        int slots = 4;
        while (slots < count && slots < (1 << 30)) slots <<= 1;
        return slots;
    }

    static Table* newTable(int slots) {
        const size_t bytes = kEntriesOffset + sizeof(Entry) * size_t(slots);
        Table* table = static_cast<Table*>(malloc_internal(bytes, MemHint_None));
        table->entryCount = 0;
        table->sizeMask = slots - 1;
        Entry* e = reinterpret_cast<Entry*>(reinterpret_cast<char*>(table) + kEntriesOffset);
        for (int i = 0; i < slots; ++i) {
            e[i].next = kEmpty;
            e[i].hashValue = 0;
        }
        return table;
    }

    static void construct(Entry* e, int next, uint32_t h, const K& key, const V& value) {
        new (&e->first) K(key);
        new (&e->second) V(value);
        e->next = next;
        e->hashValue = h;
    }

    static void destroy(Entry* e) {
        e->first.~K();
        e->second.~V();
        e->next = kEmpty;
        e->hashValue = 0;
    }

    Entry* entries() const {
        return reinterpret_cast<Entry*>(reinterpret_cast<char*>(m_table) + kEntriesOffset);
    }

    int naturalSlot(const Entry& e) const { return static_cast<int>(e.hashValue & uint32_t(m_table->sizeMask)); }

    int firstOccupied() const {
        if (!m_table) return 0;
        int i = 0;
        while (i <= m_table->sizeMask && entry_at(i).isEmpty()) ++i;
        return i;
    }

    bool pointsIntoTable(const void* p) const {
        if (!m_table) return false;
        const char* start = reinterpret_cast<const char*>(m_table);
        const char* stop = start + kEntriesOffset + sizeof(Entry) * size_t(m_table->sizeMask + 1);
        const char* at = static_cast<const char*>(p);
        return at >= start && at < stop;
    }

    Table* m_table = nullptr;
};

}  // namespace swf
