// A run lives only as long as the app: a progress message restored from local
// storage after a restart has no run behind it any more and would say
// "Processing..." for ever. It was never stored in the database, so it goes.
import type { ChatMessage } from "../../store/types";

type Listed = ChatMessage & { id?: string };

const isProgress = (m: Listed) =>
  !m.isUser && m.id !== undefined && (m.content === "Processing..." || (m.reasoningProgress !== undefined && m.reasoningProgress < 100));

/** The list without a trailing progress message whose run is gone; the same array when there is none. */
export function withoutOrphanedProgress(messages: readonly ChatMessage[], runIsActive: boolean): readonly ChatMessage[] {
  const last = messages.at(-1) as Listed | undefined;
  if (runIsActive || !last || !isProgress(last)) return messages;
  return messages.slice(0, -1);
}
