// CTreeMap: the ordered map of the system, a top-down red-black tree with entries in its nodes.
#pragma once
#include <new>

// Compare::Compare(a, b) returns <0, 0 or >0; equal entries are the same key.
template <class Entry, class Compare>
class CTreeMap
{
    struct Node
    {
        bool red;
        Entry entry;
        Node* link[2];
        explicit Node(const Entry& e) : red(true), entry(e) { link[0] = link[1] = nullptr; }
    };

public:
    CTreeMap() : m_pRoot(nullptr), m_nCount(0) {}
    ~CTreeMap() { Clear(); }

    // The stored entry equal to key, or null. Valid until that entry is erased.
    Entry* Find(const Entry& key) const
    {
        Node* n = m_pRoot;
        while (n)
        {
            int c = Compare::Compare(n->entry, key);
            if (c == 0)
                return &n->entry;
            n = n->link[c < 0];
        }
        return nullptr;
    }

    // 1 when added or already present (the present entry stays); 0 when out of memory.
    int Insert(const Entry& entry)
    {
        if (!m_pRoot)
        {
            m_pRoot = new (std::nothrow) Node(entry);
            if (!m_pRoot)
                return 0;
            ++m_nCount;
            m_pRoot->red = false;
            return 1;
        }
        Node head(entry);
        head.red = false;
        head.link[0] = nullptr;
        head.link[1] = m_pRoot;
        Node* t = &head;
        Node* g = nullptr;
        Node* p = nullptr;
        Node* q = m_pRoot;
        int dir = 0, last = 0;
        int result = 1;
        for (;;)
        {
            if (!q)
            {
                q = new (std::nothrow) Node(entry);
                if (!q)
                {
                    result = 0;
                    break;
                }
                p->link[dir] = q;
                ++m_nCount;
            }
            else if (IsRed(q->link[0]) && IsRed(q->link[1]))
            {
                q->red = true;
                q->link[0]->red = false;
                q->link[1]->red = false;
            }
            if (IsRed(q) && IsRed(p))
            {
                int dir2 = t->link[1] == g;
                if (q == p->link[last])
                    t->link[dir2] = RotateSingle(g, !last);
                else
                    t->link[dir2] = RotateDouble(g, !last);
            }
            int c = Compare::Compare(q->entry, entry);
            if (c == 0)
                break;
            last = dir;
            dir = c < 0;
            if (g)
                t = g;
            g = p;
            p = q;
            q = q->link[dir];
        }
        m_pRoot = head.link[1];
        m_pRoot->red = false;
        return result;
    }

    // Removes the equal entry if present; always 1.
    int Erase(const Entry& key)
    {
        if (!m_pRoot)
            return 1;
        Node head(key);
        head.red = false;
        head.link[0] = nullptr;
        head.link[1] = m_pRoot;
        Node* q = &head;
        Node* p = nullptr;
        Node* g = nullptr;
        Node* f = nullptr;
        int dir = 1;
        while (q->link[dir])
        {
            int last = dir;
            g = p;
            p = q;
            q = q->link[dir];
            int c = Compare::Compare(q->entry, key);
            dir = c < 0;
            if (c == 0)
                f = q;
            if (!IsRed(q) && !IsRed(q->link[dir]))
            {
                if (IsRed(q->link[!dir]))
                {
                    p = p->link[last] = RotateSingle(q, dir);
                }
                else
                {
                    Node* s = p->link[!last];
                    if (s)
                    {
                        if (!IsRed(s->link[!last]) && !IsRed(s->link[last]))
                        {
                            p->red = false;
                            s->red = true;
                            q->red = true;
                        }
                        else
                        {
                            int dir2 = g->link[1] == p;
                            if (IsRed(s->link[last]))
                                g->link[dir2] = RotateDouble(p, last);
                            else if (IsRed(s->link[!last]))
                                g->link[dir2] = RotateSingle(p, last);
                            q->red = g->link[dir2]->red = true;
                            g->link[dir2]->link[0]->red = false;
                            g->link[dir2]->link[1]->red = false;
                        }
                    }
                }
            }
        }
        if (f)
        {
            if (f != q)
                f->entry = q->entry;
            p->link[p->link[1] == q] = q->link[q->link[0] == nullptr];
            delete q;
            --m_nCount;
        }
        m_pRoot = head.link[1];
        if (m_pRoot)
            m_pRoot->red = false;
        return 1;
    }

    void Clear()
    {
        Node* n = m_pRoot;
        while (n)
        {
            Node* l = n->link[0];
            if (l)
            {
                n->link[0] = l->link[1];
                l->link[1] = n;
                n = l;
            }
            else
            {
                Node* next = n->link[1];
                delete n;
                n = next;
            }
        }
        m_pRoot = nullptr;
        m_nCount = 0;
    }

    unsigned int GetCount() const { return m_nCount; }

    // Walks the tree with an explicit stack of parents; the tree must not change meanwhile.
    class Iterator
    {
    public:
        explicit Iterator(const CTreeMap& tree) : m_tree(tree), m_pCur(nullptr), m_nTop(0) {}

        // dir 0: the smallest entry, 1: the largest; null when the tree is empty.
        Entry* First(int dir)
        {
            m_nTop = 0;
            m_pCur = m_tree.m_pRoot;
            if (m_pCur)
            {
                while (m_pCur->link[dir])
                {
                    m_path[m_nTop++] = m_pCur;
                    m_pCur = m_pCur->link[dir];
                }
            }
            return m_pCur ? &m_pCur->entry : nullptr;
        }

        // dir 1: next larger, 0: next smaller; null when the walk is over.
        Entry* Next(int dir)
        {
            if (!m_pCur)
                return nullptr;
            if (m_pCur->link[dir])
            {
                m_path[m_nTop++] = m_pCur;
                m_pCur = m_pCur->link[dir];
                while (m_pCur->link[!dir])
                {
                    m_path[m_nTop++] = m_pCur;
                    m_pCur = m_pCur->link[!dir];
                }
            }
            else
            {
                Node* left;
                do
                {
                    if (m_nTop == 0)
                    {
                        m_pCur = nullptr;
                        break;
                    }
                    left = m_pCur;
                    m_pCur = m_path[--m_nTop];
                } while (left == m_pCur->link[dir]);
            }
            return m_pCur ? &m_pCur->entry : nullptr;
        }

    private:
        const CTreeMap& m_tree;
        Node* m_pCur;
        Node* m_path[64];
        int m_nTop;
    };

    // For tests: checks the red-black rules; returns the black height or -1.
    int CheckInvariants() const
    {
        if (IsRed(m_pRoot))
            return -1;
        unsigned int count = 0;
        int h = Check(m_pRoot, count);
        return count == m_nCount ? h : -1;
    }

private:
    CTreeMap(const CTreeMap&) = delete;
    CTreeMap& operator=(const CTreeMap&) = delete;

    static bool IsRed(const Node* n) { return n && n->red; }

    static Node* RotateSingle(Node* r, int dir)
    {
        Node* s = r->link[!dir];
        r->link[!dir] = s->link[dir];
        s->link[dir] = r;
        r->red = true;
        s->red = false;
        return s;
    }

    static Node* RotateDouble(Node* r, int dir)
    {
        r->link[!dir] = RotateSingle(r->link[!dir], !dir);
        return RotateSingle(r, dir);
    }

    static int Check(const Node* n, unsigned int& count)
    {
        if (!n)
            return 1;
        ++count;
        if (n->red && (IsRed(n->link[0]) || IsRed(n->link[1])))
            return -1;
        for (int d = 0; d < 2; ++d)
            if (n->link[d] && (Compare::Compare(n->link[d]->entry, n->entry) < 0) != (d == 0))
                return -1;
        int l = Check(n->link[0], count);
        int r = Check(n->link[1], count);
        if (l < 0 || r < 0 || l != r)
            return -1;
        return l + (n->red ? 0 : 1);
    }

    Node* m_pRoot;
    unsigned int m_nCount;
};

// {u32 key, u32 value} ordered by key, unsigned.
struct CIdEntry
{
    unsigned int key;
    unsigned int value;
    static int Compare(const CIdEntry& a, const CIdEntry& b)
    {
        return a.key < b.key ? -1 : (a.key > b.key ? 1 : 0);
    }
};
typedef CTreeMap<CIdEntry, CIdEntry> CIdMap;

// CTreeSet: the same tree whose entry is one pointer; Compare orders the pointees.
template <class T, class Compare>
using CTreeSet = CTreeMap<T*, Compare>;
