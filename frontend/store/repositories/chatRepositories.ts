// Statements over chats, chat_messages and reasoning_steps.
import { placeholders, type SqlDatabase } from "../sqlDatabase";
import { uuidV4 } from "../ids";
import type { ChatMessageRow, ChatRow, MessageToSave, ReasoningStepRow } from "../types";

/** Answers the open handle, or throws "Database not initialized". */
export type DbGetter = () => SqlDatabase;

export function chatsRepository(db: DbGetter) {
  return {
    findAll: async () => db().select<ChatRow>("SELECT * FROM chats ORDER BY updated_at DESC"),

    async findById(id: string): Promise<ChatRow | null> {
      const rows = await db().select<ChatRow>("SELECT * FROM chats WHERE id = $1", [id]);
      return rows[0] ?? null;
    },

    async create(title: string, emoji?: string | null): Promise<string> {
      const handle = db();
      const id = uuidV4();
      const now = Date.now();
      await handle.execute("INSERT INTO chats (id, title, emoji, created_at, updated_at) VALUES ($1, $2, $3, $4, $5)", [
        id,
        title,
        emoji ?? null,
        now,
        now,
      ]);
      return id;
    },

    async update(id: string, title: string, emoji?: string | null, now = Date.now()): Promise<void> {
      await db().execute("UPDATE chats SET title = $1, emoji = $2, updated_at = $3 WHERE id = $4", [
        title,
        emoji ?? null,
        now,
        id,
      ]);
    },

    /** Moves the chat to the top of the list: a message or table was saved in it. */
    async touch(id: string, now = Date.now()): Promise<void> {
      await db().execute("UPDATE chats SET updated_at = $1 WHERE id = $2", [now, id]);
    },

    /** The schema's cascades remove its messages, steps, snapshots, reports and query records. */
    async delete(id: string): Promise<void> {
      await db().execute("DELETE FROM chats WHERE id = $1", [id]);
    },
  };
}

export function chatMessagesRepository(db: DbGetter) {
  return {
    findByChatId: async (chatId: string) =>
      db().select<ChatMessageRow>("SELECT * FROM chat_messages WHERE chat_id = $1 ORDER BY created_at ASC", [chatId]),

    /** Absent, empty or zero optional values are stored as NULL. */
    async create(chatId: string, message: MessageToSave, now = Date.now()): Promise<string> {
      await db().execute(
        `INSERT INTO chat_messages (id, chat_id, type, content, image_url, is_user, timestamp,
           reasoning_progress, provider, model_name, created_at)
         VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)`,
        [
          message.id,
          chatId,
          message.type,
          message.content,
          message.imageUrl || null,
          message.isUser ? 1 : 0,
          message.timestamp || null,
          message.reasoningProgress || null,
          message.provider || null,
          message.modelName || null,
          now,
        ],
      );
      return message.id;
    },
  };
}

export function reasoningStepsRepository(db: DbGetter) {
  return {
    async create(messageId: string, order: number, content: string): Promise<string> {
      const id = uuidV4();
      await db().execute(
        "INSERT INTO reasoning_steps (id, message_id, step_order, step_content) VALUES ($1, $2, $3, $4)",
        [id, messageId, order, content],
      );
      return id;
    },

    /** All steps of the given messages in one statement, by message id then step order. */
    async findByMessageIds(messageIds: readonly string[]): Promise<ReasoningStepRow[]> {
      if (messageIds.length === 0) return [];
      return db().select<ReasoningStepRow>(
        `SELECT * FROM reasoning_steps WHERE message_id IN (${placeholders(messageIds.length)})
         ORDER BY message_id, step_order ASC`,
        messageIds,
      );
    },
  };
}
