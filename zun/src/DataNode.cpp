/*
 * Frees a list iteratively, reading each link before deleting its node.
 */
#include "zun/src/DataNode.h"

namespace zun {

void DataNode::DropNodes(DataNode* head) {
    while (head) {
        DataNode* next = head->m_next;
        delete head;
        head = next;
    }
}

}  // namespace zun
