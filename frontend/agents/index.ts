// What screens use of the agents.
export { startChatRun, requestChatTitle, wantsTitle, webviewLabelFor, databaseRecords, UNTITLED_CHAT } from "./run/chatRun";
export type { ChatRun, ChatRunOptions, ChatRunOutcome, ChatSurface, ChatRecords, IdentifiedMessage } from "./run/chatRun";
export { runAgentLoop, MAX_TURNS, NO_MODEL_MESSAGE, CANCELLED_MESSAGE, RunCancelledError } from "./loop/runAgentLoop";
export { toAttachment, attachmentName, mediaTypeOf, fileRequestEntry, type Attachment } from "./files/attachments";
export { generateSql, sqlUserPrompt, NO_SQL_PROVIDER_MESSAGE, type TableSchema, type SqlGenerationResult } from "./sql/generateSql";
export { generateTitle, TITLE_MAX_LENGTH, type TitleSuggestion } from "./titles/generateTitle";
export { extractTable } from "./tables/extractTable";
export { verifyTable } from "./tables/verifyTable";
export { formatVerificationReport } from "./tables/verificationReport";
export { setDefaultModelResolver, type ModelResolver } from "./model";
export { setAgentNotifier, type Notifier, type NoticeOptions } from "./notices";
export type * from "./types";
export { createChatModel, resolveActiveModel, installModelProviders, PROVIDERS, providerInfo } from "./providers";
export type { ActiveModel, ProviderInfo, ModelInfo } from "./providers";
export { messageOf } from "./model";
