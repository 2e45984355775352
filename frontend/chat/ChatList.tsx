import { MessagesSquare, Plus } from "lucide-react";
import { useState } from "react";
import { useLocation, useNavigate } from "react-router";
import { deleteChat, openChat, startNewChat } from "./chatActions";
import { useChatStore } from "../store/useChatStore";
import { useDataStore } from "../store/useDataStore";
import { useSidebarStore } from "../store/useSidebarStore";
import { Button } from "../ui/Button";
import { ConfirmDialog } from "../ui/ConfirmDialog";
import { EmptyState } from "../ui/EmptyState";
import { ListLoading } from "../ui/ListLoading";
import { ListRow } from "../ui/ListRow";

export function ChatList() {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const chats = useDataStore((s) => s.chats);
  const loading = useDataStore((s) => s.isChatLoading);
  const listsLoaded = useSidebarStore((s) => s.listsLoaded);
  const currentChatId = useChatStore((s) => s.currentChatId);
  const chatTitle = useChatStore((s) => s.chatTitle);
  const [pendingDelete, setPendingDelete] = useState<string | null>(null);

  // Entries already shown stay while a reload runs, so the list does not jump.
  if (chats.length === 0 && (loading || !listsLoaded)) return <ListLoading text="Loading chats..." />;
  // A new chat is saved with its first message; until then the chat screen shows it, and so does the list.
  if (chats.length === 0 && pathname === "/chats" && currentChatId === null) {
    return (
      <ul aria-label="Chats" className="flex flex-col gap-0.5 px-2 pb-2">
        <ListRow selected onOpen={() => {}}>
          <span className="truncate" data-selectable>
            {chatTitle}
          </span>
        </ListRow>
      </ul>
    );
  }
  if (chats.length === 0) {
    return (
      <EmptyState icon={MessagesSquare} title="No chats yet" description="Start a new conversation to begin chatting with AI assistants.">
        <Button size="sm" variant="primary" className="mt-2" onClick={() => startNewChat(navigate)}>
          <Plus aria-hidden className="size-3.5" />
          Start New Chat
        </Button>
      </EmptyState>
    );
  }

  return (
    <>
      <ul aria-label="Chats" className="flex flex-col gap-0.5 px-2 pb-2">
        {chats.map((chat) => (
          <ListRow
            key={chat.id}
            selected={chat.id === currentChatId && pathname === "/chats"}
            deleteLabel={`Delete chat ${chat.title}`}
            onOpen={() => void openChat({ id: chat.id, pathname, navigate })}
            onDelete={() => setPendingDelete(chat.id)}
          >
            {chat.emoji && <span aria-hidden>{chat.emoji}</span>}
            <span className="truncate" data-selectable>
              {chat.title}
            </span>
          </ListRow>
        ))}
      </ul>
      <ConfirmDialog
        open={pendingDelete !== null}
        title="Delete Chat"
        description="Are you sure you want to delete this chat? This action cannot be undone."
        confirmLabel="Delete"
        onOpenChange={(open) => !open && setPendingDelete(null)}
        onConfirm={() => pendingDelete && void deleteChat(pendingDelete)}
      />
    </>
  );
}
