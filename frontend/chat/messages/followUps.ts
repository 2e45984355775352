// The buttons offered under the newest answer, from the tools it used.
export type FollowUp = "generate-table" | "analyze-with-sql";

export function followUpsFor(toolsCalled: readonly string[] | undefined): FollowUp[] {
  const used = new Set(toolsCalled ?? []);
  const madeTable = used.has("generate_table") || used.has("extract_table");
  if (madeTable) return ["analyze-with-sql"];
  if (used.has("evaluate")) return ["generate-table"];
  return [];
}
