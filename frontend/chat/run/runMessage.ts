// A chat read back from the database while its run goes on: the run's message
// (the placeholder with its live progress, or an answer not yet stored) is not
// among the records, so it is put back where the run will keep updating it.
import type { ChatRun } from "../../agents";
import type { ChatMessage } from "../../store/types";

type Listed = ChatMessage & { id?: string };

export function withRunMessage(messages: ChatMessage[], run: Pick<ChatRun, "messageId" | "current"> | null): ChatMessage[] {
  if (!run || (messages as Listed[]).some((m) => m.id === run.messageId)) return messages;
  return [...messages, run.current()];
}
