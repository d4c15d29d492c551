#pragma once
// The name-keyed tables of the skeletal runtime: open addressing with chains kept inside
// the table, all in one heap block.
//
// The block is a header {entryCount, sizeMask} followed by sizeMask + 1 slots
// {nextInChain, hashValue, key, value}. nextInChain is kEmpty for a free slot and kEnd
// at the end of a chain. Every chain starts in the home slot of its keys (hashValue AND
// sizeMask) and goes on in free slots found by stepping forward. A head erased while its
// chain goes on keeps its link and takes the hash value kErased; a real hash of -1 is
// stored as kMinusOneStored so it cannot be taken for that mark.
//
// Capacity is a power of two, at least 8, and kept at least twice the entry count: an
// add into a fuller table doubles it first. Iteration goes in slot order. Keys and values
// are moved when the table grows; pointers to values stay valid until the next add.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace dbones {

template <class Key, class Value, class HashFunctor>
class Hash {
public:
    static constexpr int kEmpty = -2;
    static constexpr int kEnd = -1;
    static constexpr int kErased = -1;
    static constexpr int kMinusOneStored = static_cast<int>(0xFFFF7FFFu);
    static constexpr int kMinCapacity = 8;

    Hash() = default;
    ~Hash() { release(); }
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;
    Hash(Hash&& o) noexcept : m_block(o.m_block) { o.m_block = nullptr; }
    Hash& operator=(Hash&& o) noexcept {
        if (this != &o) {
            release();
            m_block = o.m_block;
            o.m_block = nullptr;
        }
        return *this;
    }

    int size() const { return m_block ? header()->entryCount : 0; }
    bool empty() const { return size() == 0; }
    int capacity() const { return m_block ? header()->sizeMask + 1 : 0; }

    // The value of key, or null.
    Value* find(const Key& key) {
        int index = findIndex(key);
        return index < 0 ? nullptr : &slots()[index].item()->value;
    }
    const Value* find(const Key& key) const { return const_cast<Hash*>(this)->find(key); }
    bool contains(const Key& key) const { return findIndex(key) >= 0; }
    // Copies the value of key into *out; false when absent.
    bool get(const Key& key, Value* out) const {
        const Value* v = find(key);
        if (!v) return false;
        *out = *v;
        return true;
    }

    // Adds key, or replaces the value of a key already there.
    void set(const Key& key, Value value) {
        if (Value* v = find(key)) {
            *v = std::move(value);
            return;
        }
        add(key, std::move(value));
    }

    // Adds a key the caller knows is absent.
    void add(const Key& key, Value value) {
        if (!m_block)
            resize(kMinCapacity);
        else if (capacity() < 2 * (size() + 1))
            resize(capacity() * 2);
        insert(m_block, key, std::move(value), storedHash(key));
    }

    // False when the key was absent.
    bool erase(const Key& key) {
        if (!m_block) return false;
        Slot* s = slots();
        int mask = header()->sizeMask;
        int stored = storedHash(key);
        int index = stored & mask;
        if (s[index].next == kEmpty || !headOf(s, index, mask)) return false;
        int previous = -1;
        while (index != kEnd) {
            if (s[index].hash == stored && s[index].item()->key == key) break;
            previous = index;
            index = s[index].next;
        }
        if (index == kEnd) return false;
        s[index].item()->~Item();
        if (previous < 0) {
            // The head: an empty slot if it ends its chain, else an erased mark that keeps
            // the chain reachable.
            if (s[index].next == kEnd)
                s[index].next = kEmpty;
            else
                s[index].hash = kErased;
        } else {
            s[previous].next = s[index].next;
            s[index].next = kEmpty;
            // An erased head whose chain is now gone frees its slot: marks that no chain
            // needs would otherwise pile up until no free slot is left.
            if (s[previous].hash == kErased && s[previous].next == kEnd) s[previous].next = kEmpty;
        }
        --header()->entryCount;
        return true;
    }

    void clear() { release(); }

    // Makes the capacity the smallest power of two not below n (and at least 8); never
    // below what the entries need.
    void resize(int n) {
        int entries = size();
        if (n < 2 * entries) n = 2 * entries;
        int wanted = kMinCapacity;
        while (wanted < n) wanted *= 2;
        if (wanted == capacity()) return;
        void* block = allocate(wanted);
        if (m_block) {
            Slot* s = slots();
            int count = capacity();
            for (int i = 0; i < count; ++i) {
                if (!live(s[i])) continue;
                Item* item = s[i].item();
                insert(block, item->key, std::move(item->value), s[i].hash);
                item->~Item();
            }
            std::free(m_block);
        }
        m_block = block;
    }

    // Sizes the table before a bulk fill of itemCount items: 3/2 of that count, or of the
    // entry count when that is larger.
    void reserveForBulk(int itemCount) {
        int base = itemCount > size() ? itemCount : size();
        resize(base + base / 2);
    }

    // Visits every entry in slot order: fn(const Key&, Value&).
    template <class Fn>
    void forEach(Fn&& fn) {
        if (!m_block) return;
        Slot* s = slots();
        int count = capacity();
        for (int i = 0; i < count; ++i)
            if (live(s[i])) fn(s[i].item()->key, s[i].item()->value);
    }
    template <class Fn>
    void forEach(Fn&& fn) const {
        const_cast<Hash*>(this)->forEach([&](const Key& k, Value& v) { fn(k, static_cast<const Value&>(v)); });
    }

private:
    struct Header {
        int entryCount;
        int sizeMask;
    };
    struct Item {
        Key key;
        Value value;
    };
    struct Slot {
        int next;
        int hash;
        alignas(Item) unsigned char storage[sizeof(Item)];
        Item* item() { return std::launder(reinterpret_cast<Item*>(storage)); }
    };

    static constexpr size_t headerBytes() {
        return (sizeof(Header) + alignof(Slot) - 1) / alignof(Slot) * alignof(Slot);
    }
    static Header* header(void* block) { return static_cast<Header*>(block); }
    static Slot* slots(void* block) {
        return reinterpret_cast<Slot*>(static_cast<unsigned char*>(block) + headerBytes());
    }
    Header* header() const { return header(m_block); }
    Slot* slots() const { return slots(m_block); }
    static bool live(const Slot& s) { return s.next != kEmpty && s.hash != kErased; }
    // The slot at index starts the chain of its home (is no member of another chain).
    static bool headOf(Slot* s, int index, int mask) { return s[index].hash == kErased || (s[index].hash & mask) == index; }

    static int storedHash(const Key& key) {
        int h = static_cast<int>(static_cast<uint32_t>(HashFunctor()(key)));
        return h == -1 ? kMinusOneStored : h;
    }

    static void* allocate(int capacity) {
        size_t bytes = headerBytes() + sizeof(Slot) * static_cast<size_t>(capacity);
        void* block = std::malloc(bytes);
        if (!block) throw std::bad_alloc();
        header(block)->entryCount = 0;
        header(block)->sizeMask = capacity - 1;
        Slot* s = slots(block);
        for (int i = 0; i < capacity; ++i) {
            s[i].next = kEmpty;
            s[i].hash = 0;
        }
        return block;
    }

    int findIndex(const Key& key) const {
        if (!m_block) return -1;
        Slot* s = slots();
        int mask = header()->sizeMask;
        int stored = storedHash(key);
        int index = stored & mask;
        if (s[index].next == kEmpty || !headOf(s, index, mask)) return -1;
        for (; index != kEnd; index = s[index].next)
            if (s[index].hash == stored && s[index].item()->key == key) return index;
        return -1;
    }

    // Places an entry into a block that has room for it.
    static void insert(void* block, const Key& key, Value&& value, int stored) {
        Slot* s = slots(block);
        int mask = header(block)->sizeMask;
        int home = stored & mask;
        Slot& h = s[home];
        if (h.next == kEmpty) {
            new (h.storage) Item{key, std::move(value)};
            h.next = kEnd;
            h.hash = stored;
        } else if (h.hash == kErased) {
            new (h.storage) Item{key, std::move(value)};
            h.hash = stored;
        } else {
            int free = home;
            do free = (free + 1) & mask;
            while (s[free].next != kEmpty);
            int occupantHome = h.hash & mask;
            int link = kEnd;
            if (occupantHome == home) {
                // The head of this very chain moves on; the new entry heads the chain.
                link = free;
            } else {
                // A member of another chain: its predecessor links to where it goes.
                int p = occupantHome;
                while (s[p].next != home) p = s[p].next;
                s[p].next = free;
            }
            new (s[free].storage) Item{std::move(*h.item())};
            s[free].next = h.next;
            s[free].hash = h.hash;
            h.item()->~Item();
            new (h.storage) Item{key, std::move(value)};
            h.next = link;
            h.hash = stored;
        }
        ++header(block)->entryCount;
    }

    void release() {
        if (!m_block) return;
        Slot* s = slots();
        int count = capacity();
        for (int i = 0; i < count; ++i)
            if (live(s[i])) s[i].item()->~Item();
        std::free(m_block);
        m_block = nullptr;
    }

    void* m_block = nullptr;
};

}  // namespace dbones
