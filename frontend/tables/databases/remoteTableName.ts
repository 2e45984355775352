/** "schema.table" as a remote catalogue entry names it: the schema is up to the first dot. */
export function splitTableName(name: string): { schema: string; table: string } {
  const dot = name.indexOf(".");
  return dot < 0 ? { schema: "public", table: name } : { schema: name.slice(0, dot), table: name.slice(dot + 1) };
}
