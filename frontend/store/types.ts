// Stored rows as the SQL facility answers them, and the in-memory records
// the screens use.

export type ProviderId = "gemini" | "openai" | "groq" | "gridwren";

export type MessageType = "text" | "reasoning" | "text_file" | "image" | "imageWithText";

export interface ChatRow {
  id: string;
  title: string;
  emoji: string | null;
  created_at: number;
  updated_at: number;
}

export interface ChatMessageRow {
  id: string;
  chat_id: string;
  type: MessageType;
  content: string;
  image_url: string | null;
  is_user: number;
  timestamp: string | null;
  reasoning_progress: number | null;
  provider: ProviderId | null;
  model_name: string | null;
  created_at: number;
}

export interface ReasoningStepRow {
  id: string;
  message_id: string;
  step_order: number;
  step_content: string;
}

export type TableType =
  | "local_csv"
  | "local_excel"
  | "local_parquet"
  | "local_json"
  | "local_jsonl"
  | "local_file"
  | "table_data"
  | "remote_database";

export interface LogicalTableRow {
  id: string;
  name: string;
  table_type: TableType | string;
  database_id: string | null;
  column_names: string | null;
  num_rows: number | null;
  created_at: number;
  updated_at: number;
}

/** A catalogue entry with its file, when it has one. */
export interface UnifiedTable extends LogicalTableRow {
  filepath: string | null;
  filesize: number | null;
  modified_at: number | null;
}

export interface TableFileRow {
  id: string;
  table_id: string;
  filepath: string;
  filesize: number;
  modified_at: number | null;
  created_at: number;
  updated_at: number;
}

export interface TableDataRow {
  id: string;
  table_id: string;
  chat_id: string;
  name: string;
  columns_json: string;
  rows_json: string;
  created_at: number;
}

export type Cell = string | number | boolean | null;

/** A chat as loadChat answers it: the row with its messages, steps and snapshots. */
export interface LoadedChat extends ChatRow {
  messages: ChatMessageRow[];
  reasoningSteps: ReasoningStepRow[];
  tables: TableDataRow[];
}

/** A message as the chat screen renders it; it has no id (its position identifies it). */
export interface ChatMessage {
  type: MessageType;
  content: string;
  isUser: boolean;
  timestamp?: string;
  reasoningSteps?: string[];
  reasoningProgress?: number;
  provider?: ProviderId;
  model_name?: string;
  imageUrl?: string;
  toolsCalled?: string[];
}

/** A message about to be saved: the in-memory fields plus the id the chat screen generated. */
export interface MessageToSave {
  id: string;
  type: MessageType;
  content: string;
  isUser: boolean;
  timestamp?: string | null;
  imageUrl?: string | null;
  reasoningProgress?: number | null;
  provider?: ProviderId | null;
  modelName?: string | null;
}

/** A table produced in a chat. htmlContent travels with the open chat only and is never stored. */
export interface TableSnapshot {
  id: string;
  name: string;
  columns: string[];
  rows: Cell[][];
  createdAt: number;
  htmlContent?: string;
}

export interface QueryRecord {
  id: string;
  tableId: string;
  tableName: string;
  sqlQuery: string;
  resultColumns: string[];
  resultRows: Cell[][];
  rowCount: number;
  createdAt: number;
}

export interface RenamedColumn {
  extracted: string;
  shouldBe: string;
}

export interface RowDiscrepancy {
  rowIndex: number;
  columnName: string;
  extractedValue: string | number;
  correctValue: string | number;
  reason?: string;
}

export interface VerificationReport {
  tableId: string;
  chatId: string;
  tableName: string;
  tableNameCorrect: boolean;
  tableNameSuggestion?: string | null;
  missingColumns: string[];
  extraColumns: string[];
  renamedColumns: RenamedColumn[];
  rowDiscrepancies: RowDiscrepancy[];
  summary: string;
}
